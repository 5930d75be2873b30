// kel_vrml_test started where no display answers: one line on the error
// output that says what it tried and exit status 1, never the toolkit's
// abort; --help and --version answer without a display.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "test_files.h"

namespace {

struct Start {
  int Status = -1;
  std::string Out, Err;
};

// Runs the window with only these variables besides PATH and HOME.
Start StartWindow(const std::string& variables, const std::string& arguments = {})
{
  const test_files::ScratchFolder folder("startup");
  const std::string command = "env -i PATH=\"$PATH\" HOME=\"$HOME\" " + variables + " '" KEL_VRML_TEST_PROGRAM "' " +
                              arguments + " >'" + folder / "out" + "' 2>'" + folder / "err" + "'";
  const int raw = std::system(command.c_str());
  Start start;
  start.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  start.Out = test_files::ReadFile(folder / "out");
  start.Err = test_files::ReadFile(folder / "err");
  return start;
}

// An X display number that no server holds here.
std::string AbsentDisplay()
{
  int number = 99;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  return ":" + std::to_string(number);
}

std::string LastLine(const std::string& text)
{
  const std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
  return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

TEST(Startup, WithoutAnAnsweringDisplayOneLineAndStatus1)
{
  const std::string display = AbsentDisplay();
  const test_files::ScratchFolder runtime("runtime");
  struct Case {
    std::string Variables;
    std::string Line;
  };
  const Case cases[] = {
      {"DISPLAY=" + display, "kel_vrml_test: cannot open the display '" + display + "' (tried the xcb platform)"},
      {"XDG_RUNTIME_DIR=" + runtime.Path() + " WAYLAND_DISPLAY=wayland-kel",
       "kel_vrml_test: cannot connect to the Wayland display 'wayland-kel' (tried the wayland platform)"},
      {"XDG_RUNTIME_DIR=" + runtime.Path() + " WAYLAND_DISPLAY=wayland-kel DISPLAY=" + display,
       "kel_vrml_test: cannot open the display '" + display +
           "' (tried the xcb platform) nor connect to the Wayland display 'wayland-kel' (tried the wayland platform)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Variables);
    const Start start = StartWindow(c.Variables);
    EXPECT_EQ(start.Status, 1);
    EXPECT_EQ(start.Err, c.Line + "\n");
    EXPECT_EQ(start.Out, "");
  }
}

TEST(Startup, APlatformNamedByTheUserThatCannotStartEndsWithOneLineAndStatus1)
{
  const Start start = StartWindow("QT_QPA_PLATFORM=xcb DISPLAY=" + AbsentDisplay());
  EXPECT_EQ(start.Status, 1) << start.Err;
  // Qt's own warnings may come first.
  EXPECT_EQ(LastLine(start.Err), "kel_vrml_test: cannot start the window (tried the xcb platform)");
}

TEST(Startup, WithoutADesktopSessionOneLineOnTheErrorOutputAndStatus1)
{
  // Started from a launcher, only the error output and the status are seen.
  const Start start = StartWindow("");
  EXPECT_EQ(start.Status, 1);
  EXPECT_EQ(start.Err,
            "The examples window needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set).\n");
  EXPECT_EQ(start.Out, "");
}

TEST(Startup, HelpAndVersionAnswerOnTheStandardOutputWithoutADisplay)
{
  const Start version = StartWindow("DISPLAY=" + AbsentDisplay(), "--version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "kel_vrml_test " KEL_VRML_TEST_VERSION " (KelVrmlA " KEL_VRML_TEST_VERSION ")\n");
  EXPECT_EQ(version.Err, "");
  for (const char* help : {"--help", "-h"}) {
    const Start start = StartWindow("", help);
    EXPECT_EQ(start.Status, 0) << help;
    EXPECT_EQ(start.Out.rfind("Usage: kel_vrml_test [--help] [--version]\n", 0), 0u) << start.Out;
    EXPECT_NE(start.Out.find("  --version  show the version and exit\n"), std::string::npos) << start.Out;
    EXPECT_EQ(start.Err, "") << help;
  }
}

// The answer is all these write: an output that cannot take it (a full disk,
// a closed descriptor) makes the status say so, with the reason.
TEST(Startup, HelpAndVersionFailWhenTheirOutputCannotBeWritten)
{
  const test_files::ScratchFolder folder("startup-output");
  const std::pair<const char*, const char*> outputs[] = {{">/dev/full", "No space left on device"},
                                                         {">&-", "Bad file descriptor"}};
  for (const char* option : {"--help", "--version"}) {
    for (const auto& [output, reason] : outputs) {
      SCOPED_TRACE(std::string(option) + " " + output);
      const std::string command = "'" KEL_VRML_TEST_PROGRAM "' " + std::string(option) + " " + output + " 2>'" +
                                  folder / "err" + "'";
      const int raw = std::system(command.c_str());
      EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
      EXPECT_EQ(test_files::ReadFile(folder / "err"),
                "kel_vrml_test: cannot write to the standard output: " + std::string(reason) + "\n");
    }
  }
}

}  // namespace
