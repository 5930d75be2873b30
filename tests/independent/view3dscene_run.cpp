/*
 * Runs outside programs for the tests and gathers what they leave behind. Each run gets a
 * temporary HOME, starts through RunProcess with stdout and stderr sent to files there, and has
 * those files read back before the folder is removed. A render also takes its warnings from
 * view3dscene's log and checks the screenshot's pixels, while the tovrmlx3d conversion is a plain
 * tool run. Failures to start and timeouts come back as fields of the result, not as exceptions.
 */
#include "vrml_independent_checks.h"

#include <QImage>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vrml_independent {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Large scenes take a few seconds; a hang must not stall the test run.
constexpr auto kProcessTimeout = 300s;

// A file that is missing or cannot be opened gives an empty string, so a log that was never
// written reads like an empty one.
std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A private HOME for one run, removed afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "kelvrml-indep-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer. On failure path_ stays empty, which
    // Valid() reports and which keeps the destructor from removing anything.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  bool Valid() const { return !path_.empty(); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// exitStatus leaves -1 only for a process that ended by itself in time; spawnError is filled only
// when the process could not be started.
struct ProcessOutcome {
  int exitStatus = -1;
  bool timedOut = false;
  std::string spawnError;
};

// The environment of this process with HOME (and the config folder, which
// view3dscene takes from XDG_CONFIG_HOME when set) moved to `home`.
std::vector<std::string> EnvironmentWithHome(const fs::path& home) {
  // The cache and data variables are dropped without a new value: programs that follow the XDG
  // convention then use their defaults below HOME, which is the temporary folder.
  static constexpr std::string_view kReplaced[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=",
                                                   "XDG_DATA_HOME="};
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (std::string_view name : kReplaced) replaced = replaced || text.starts_with(name);
    if (!replaced) env.emplace_back(text);
  }
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
  return env;
}

// The pointers lead into the given strings, so those must outlive the call that uses the result
// and must not be changed meanwhile. The closing null marks the end of the array, as exec expects.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs argv[0] (looked up in PATH) in a process group of its own, so that on
// a timeout xvfb-run, Xvfb and view3dscene all go together.
ProcessOutcome RunProcess(std::vector<std::string> argv, std::vector<std::string> env,
                          const fs::path& stdoutPath, const fs::path& stderrPath) {
  ProcessOutcome outcome;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A spawned process inherits the caller's blocked signals. The empty mask makes sure that a
  // SIGTERM blocked in the test process still reaches the child.
  sigset_t noSignals;
  sigemptyset(&noSignals);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  // Group 0 means a new group numbered like the child's own pid, which is what lets kill(-pid)
  // below reach its descendants too. Neither this nor the mask takes effect without its flag in
  // the next call.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args = CStrings(argv);
  std::vector<char*> envp = CStrings(env);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so strerror below gets this value and not errno.
  const int spawnStatus = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawnStatus != 0) {
    outcome.spawnError = "cannot start " + argv[0] + ": " + std::strerror(spawnStatus);
    return outcome;
  }

  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kProcessTimeout;
  pid_t waited = 0;
  // With WNOHANG, 0 means still running, the pid means ended, and -1 is an error, which also ends
  // the loop and leaves exitStatus at -1.
  while ((waited = waitpid(pid, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      outcome.timedOut = true;
      // TERM first so that xvfb-run can remove its Xvfb lock and auth file.
      kill(-pid, SIGTERM);
      std::this_thread::sleep_for(2s);
      // The child has not been waited for yet, so its pid cannot have gone to another process
      // between the two signals. The blocking waitpid comes only after SIGKILL, which cannot be
      // ignored.
      kill(-pid, SIGKILL);
      waited = waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  // A process ended by a signal keeps -1, and so does one that timed out, even if it exited
  // normally after SIGTERM.
  if (waited == pid && !outcome.timedOut && WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  return outcome;
}

// A log entry starts with "Warning:", a "Category: " word or a rule of dashes;
// messages from exceptions go on over several lines without a marker.
bool StartsLogEntry(std::string_view line) {
  if (line.starts_with("Warning:") || line.starts_with("---")) return true;
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 40) return false;
  for (char c : line.substr(0, colon)) {
    const bool wordChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
    if (!wordChar) return false;
  }
  return line[0] >= 'A' && line[0] <= 'Z';
}

std::vector<std::string> WarningsOfLog(const std::string& log) {
  std::vector<std::string> warnings;
  bool inWarning = false;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (StartsLogEntry(line)) {
      // An entry of another kind ends the warning, so the unmarked lines after it are not appended
      // to that warning.
      inWarning = line.starts_with("Warning:");
      if (inWarning) warnings.push_back(line);
    } else if (inWarning) {
      warnings.back() += "\n" + line;
    }
  }
  // Printed by every run in screenshot mode; it is about view3dscene itself.
  std::erase_if(warnings, [](const std::string& w) {
    return w.starts_with("Warning: Using ApplicationConfig(");
  });
  return warnings;
}

void ExamineScreenshot(const fs::path& png, RenderResult& result) {
  result.pngExists = fs::exists(png);
  if (!result.pngExists) return;
  // In ARGB32 each pixel is one QRgb, which the cast of the scan line below relies on. A file that
  // cannot be decoded gives a null image, and size and pngNonBlank keep their defaults.
  const QImage image = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return;
  result.pngWidth = image.width();
  result.pngHeight = image.height();
  const QRgb first = image.pixel(0, 0);
  // The first pixel that differs from the top left corner settles the question; the outer
  // condition then stops the remaining rows.
  for (int y = 0; y < image.height() && !result.pngNonBlank; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (row[x] != first) {
        result.pngNonBlank = true;
        break;
      }
    }
  }
}

}  // namespace

bool IsToleratedView3dsceneWarning(std::string_view warning) {
  return warning.starts_with("Warning: Texture: Cannot load the texture");
}

// A timeout needs no test of its own, since RunProcess then leaves exitStatus at -1.
bool RenderResult::Clean() const {
  return exitStatus == 0 && errorOutput.empty() && pngNonBlank &&
         std::all_of(warnings.begin(), warnings.end(),
                     [](const std::string& w) { return IsToleratedView3dsceneWarning(w); });
}

RenderResult RenderWithView3dscene(const std::string& wrlPath, const std::string& pngPath) {
  RenderResult result;
  // Deleted on return, with the logs in it, so everything wanted from the run has to be read into
  // result before that.
  TemporaryFolder home;
  if (!home.Valid()) {
    result.errorOutput = "cannot create a temporary HOME";
    return result;
  }
  const fs::path scene = fs::absolute(wrlPath);
  const fs::path png = fs::absolute(pngPath);
  std::error_code ignored;
  fs::remove(png, ignored);  // an old screenshot must not pass for a new one
  if (png.has_parent_path()) fs::create_directories(png.parent_path(), ignored);

  // The -e option gives Xvfb's messages a file of their own; on stderr they would make errorOutput
  // non-empty and Clean() false.
  const fs::path xvfbLog = home.Path() / "xvfb.txt";
  const fs::path stderrFile = home.Path() / "stderr.txt";
  const ProcessOutcome run = RunProcess(
      {"xvfb-run", "-a", "-e", xvfbLog.string(), "view3dscene", scene.string(), "--geometry",
       "1024x768", "--screenshot", "0", png.string()},
      EnvironmentWithHome(home.Path()), home.Path() / "stdout.txt", stderrFile);
  result.exitStatus = run.exitStatus;
  result.timedOut = run.timedOut;
  result.errorOutput = run.spawnError.empty() ? ReadWholeFile(stderrFile) : run.spawnError;
  result.xvfbOutput = ReadWholeFile(xvfbLog);
  // The place follows from XDG_CONFIG_HOME as EnvironmentWithHome sets it; the two must change
  // together.
  result.log = ReadWholeFile(home.Path() / ".config" / "view3dscene" / "view3dscene.log");
  result.warnings = WarningsOfLog(result.log);
  ExamineScreenshot(png, result);
  return result;
}

// "blank" also covers a screenshot that exists but could not be decoded.
std::string DescribeRender(const std::string& wrlPath, const RenderResult& result) {
  std::ostringstream out;
  out << "view3dscene on " << wrlPath << ": exit " << result.exitStatus
      << (result.timedOut ? " (timed out)" : "") << ", screenshot "
      << (!result.pngExists ? "missing" : result.pngNonBlank ? "drawn" : "blank") << ", "
      << result.warnings.size() << " warning(s)";
  for (const std::string& warning : result.warnings) out << "\n  " << warning;
  if (!result.errorOutput.empty()) out << "\nstderr:\n" << result.errorOutput;
  if (!result.xvfbOutput.empty()) out << "\nXvfb:\n" << result.xvfbOutput;
  return out.str();
}

// argv must hold at least the program's name. When the program cannot be started, errorOutput
// carries the reason in place of its stderr.
ToolRun RunTool(const std::vector<std::string>& argv) {
  ToolRun result;
  TemporaryFolder home;
  if (!home.Valid()) {
    result.errorOutput = "cannot create a temporary HOME";
    return result;
  }
  const fs::path stdoutFile = home.Path() / "stdout.bin";
  const fs::path stderrFile = home.Path() / "stderr.txt";
  const ProcessOutcome run = RunProcess(argv, EnvironmentWithHome(home.Path()), stdoutFile, stderrFile);
  result.exitStatus = run.exitStatus;
  result.timedOut = run.timedOut;
  result.output = ReadWholeFile(stdoutFile);
  result.errorOutput = run.spawnError.empty() ? ReadWholeFile(stderrFile) : run.spawnError;
  return result;
}

int DifferingPixels(const std::string& pngPath, const std::string& otherPngPath) {
  const QImage image = QImage(QString::fromStdString(pngPath)).convertToFormat(QImage::Format_ARGB32);
  const QImage other =
      QImage(QString::fromStdString(otherPngPath)).convertToFormat(QImage::Format_ARGB32);
  // The sizes must match before the loops, which use the first picture's width and height to read
  // rows of both.
  if (image.isNull() || other.isNull() || image.size() != other.size()) return -1;
  int differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const auto* otherRow = reinterpret_cast<const QRgb*>(other.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) differing += row[x] != otherRow[x] ? 1 : 0;
  }
  return differing;
}

ConvertResult ConvertWithTovrmlx3d(const std::string& scenePath, bool keepOutput) {
  // The absolute path matters to Tovrmlx3dMessages, which looks for exactly that form in the
  // messages.
  ToolRun run = RunTool({"tovrmlx3d", fs::absolute(scenePath).string(), "--encoding", "classic"});
  return ConvertResult{run.exitStatus, run.timedOut, std::move(run.errorOutput),
                       keepOutput ? std::move(run.output) : std::string()};
}

}  // namespace vrml_independent
