// Saving a file by name: what the path names afterwards, what is left in the
// folder, and what a failure says.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "test_files.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlSave.h"

namespace {

namespace fs = std::filesystem;
using KelVrmlA::EFileError;
using KelVrmlA::SaveFile;
using KelVrmlA::TVrmlSink;
using test_files::ReadFile;
using test_files::ScratchFolder;

constexpr std::size_t kPiece = 64 * 1024;

// A document of a few 64 KiB pieces; numbered lines show a lost or repeated piece.
std::string Document() {
  std::string text = "#VRML V2.0 utf8\n";
  for (int line = 0; text.size() < 3 * kPiece + 100; ++line) text += "# line " + std::to_string(line) + "\n";
  return text;
}

void WriteInPieces(TVrmlSink& sink, const std::string& text) {
  for (std::size_t at = 0; at < text.size(); at += kPiece)
    sink.Write(text.data() + at, std::min(kPiece, text.size() - at));
}

void SaveDocument(const std::string& path) {
  SaveFile(path, [](TVrmlSink& sink) { WriteInPieces(sink, Document()); });
}

// Compares without printing a long document.
testing::AssertionResult HoldsTheDocument(const std::string& text) {
  if (text == Document()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "holds " << text.size() << " bytes, not the " << Document().size()
                                     << " of the document";
}

// Everything in the folder and below, as canonical paths.
std::set<std::string> NamesIn(const ScratchFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
    names.insert(fs::weakly_canonical(entry.path().parent_path()) / entry.path().filename());
  return names;
}

struct stat LinkStatus(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// A save that succeeds: how the target is made, and what must hold after.
struct SavedTarget {
  std::string name;
  std::function<std::string(const ScratchFolder&)> prepare;  // returns the path to save to
  std::function<void(const ScratchFolder&, const std::string& path)> check;
};

void PrintTo(const SavedTarget& target, std::ostream* out) { *out << target.name; }

class SaveInto : public testing::TestWithParam<SavedTarget> {};

TEST_P(SaveInto, LeavesTheDocumentWhereThePathLeads) {
  const ScratchFolder folder("save-" + GetParam().name);
  const std::string path = GetParam().prepare(folder);
  auto names = NamesIn(folder);
  SaveDocument(path);
  GetParam().check(folder, path);
  if (!path.starts_with("/dev/")) names.insert(fs::canonical(path));
  EXPECT_EQ(NamesIn(folder), names) << "only the saved file may be new";
}

const SavedTarget kSavedTargets[] = {
    {"NewFile", [](const ScratchFolder& f) { return f / "scene.wrl"; },
     [](const ScratchFolder&, const std::string& path) {
       EXPECT_TRUE(HoldsTheDocument(ReadFile(path)));
       const mode_t mask = ::umask(0);
       ::umask(mask);
       EXPECT_EQ(LinkStatus(path).st_mode & 07777, 0666 & ~mask);
     }},
    {"PrivateFileKeepsItsMode",
     [](const ScratchFolder& f) {
       const std::string path = f.Write("scene.wrl", "old");
       ::chmod(path.c_str(), 0600);
       return path;
     },
     [](const ScratchFolder&, const std::string& path) {
       EXPECT_TRUE(HoldsTheDocument(ReadFile(path)));
       EXPECT_EQ(LinkStatus(path).st_mode & 07777, 0600);
     }},
    {"ChainOfLinksStaysAndItsTargetIsReplaced",
     [](const ScratchFolder& f) {
       fs::create_directory(f / "real");
       f.Write("real/scene.wrl", "old");
       fs::create_symlink("real/scene.wrl", f / "middle.wrl");
       fs::create_symlink("middle.wrl", f / "first.wrl");
       return f / "first.wrl";
     },
     [](const ScratchFolder& f, const std::string& path) {
       EXPECT_TRUE(S_ISLNK(LinkStatus(path).st_mode));
       EXPECT_EQ(fs::read_symlink(path), "middle.wrl");
       EXPECT_TRUE(S_ISLNK(LinkStatus(f / "middle.wrl").st_mode));
       EXPECT_TRUE(HoldsTheDocument(ReadFile(f / "real/scene.wrl")));
     }},
    {"DanglingLinkCreatesItsTarget",
     [](const ScratchFolder& f) {
       fs::create_symlink("made.wrl", f / "link.wrl");
       return f / "link.wrl";
     },
     [](const ScratchFolder& f, const std::string& path) {
       EXPECT_TRUE(S_ISLNK(LinkStatus(path).st_mode));
       EXPECT_TRUE(HoldsTheDocument(ReadFile(f / "made.wrl")));
       EXPECT_TRUE(S_ISREG(LinkStatus(f / "made.wrl").st_mode));
     }},
    {"LongestFileName", [](const ScratchFolder& f) { return f.Write(std::string(251, 'n') + ".wrl", "old"); },
     [](const ScratchFolder&, const std::string& path) { EXPECT_TRUE(HoldsTheDocument(ReadFile(path))); }},
    {"HardLinkedFileIsReplacedUnderThisNameOnly",
     [](const ScratchFolder& f) {
       const std::string path = f.Write("scene.wrl", "old");
       fs::create_hard_link(path, f / "other.wrl");
       return path;
     },
     [](const ScratchFolder& f, const std::string& path) {
       EXPECT_TRUE(HoldsTheDocument(ReadFile(path)));
       EXPECT_EQ(ReadFile(f / "other.wrl"), "old");
     }},
    {"DeviceIsWrittenNotReplaced", [](const ScratchFolder&) { return std::string("/dev/null"); },
     [](const ScratchFolder&, const std::string& path) { EXPECT_TRUE(S_ISCHR(LinkStatus(path).st_mode)); }},
};

template <class Target>
std::string CaseName(const testing::TestParamInfo<Target>& target) {
  return target.param.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveInto, testing::ValuesIn(kSavedTargets), CaseName<SavedTarget>);

TEST(SaveFile, KeepsOwnerAndGroupOfTheReplacedFile) {
  const ScratchFolder folder("save-owner");
  const std::string path = folder.Write("scene.wrl", "old");
  if (::chown(path.c_str(), 4321, 4322) != 0) GTEST_SKIP() << "may not give a file away here";
  SaveDocument(path);
  EXPECT_EQ(LinkStatus(path).st_uid, 4321u);
  EXPECT_EQ(LinkStatus(path).st_gid, 4322u);
}

// The reader is opened first so that neither side waits for the other; it
// reads until the save has returned and the pipe is empty.
TEST(SaveFile, StreamsIntoAFifoWithoutReplacingIt) {
  const ScratchFolder folder("save-fifo");
  const std::string path = folder / "fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::atomic<bool> saved = false;
  std::string received;
  std::thread reading([&] {
    char buffer[4096];
    for (;;) {
      const bool done = saved;
      pollfd wait{reader, POLLIN, 0};
      ::poll(&wait, 1, 10);
      const ssize_t got = ::read(reader, buffer, sizeof buffer);
      if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
      else if (done) break;
    }
  });
  try {
    SaveDocument(path);
  } catch (const EFileError& e) {
    ADD_FAILURE() << e.what();
  }
  saved = true;
  reading.join();
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(LinkStatus(path).st_mode));
  EXPECT_TRUE(HoldsTheDocument(received));
}

// As through /dev/stdout when the output goes to a file: the document goes
// between the process's other output, into the same file.
TEST(SaveFile, WritesThroughTheProcesssOwnDescriptor) {
  const ScratchFolder folder("save-open");
  const std::string path = folder.Write("out.wrl", "old");
  const int output = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(output, 0);
  ASSERT_EQ(::write(output, "before\n", 7), 7);
  SaveDocument("/proc/self/fd/" + std::to_string(output));
  EXPECT_EQ(::write(output, "after\n", 6), 6);
  struct stat status {};
  EXPECT_EQ(::fstat(output, &status), 0);
  ::close(output);
  EXPECT_EQ(status.st_nlink, 1u) << "the file the process writes to lost its name";
  const std::string text = ReadFile(path);
  ASSERT_GE(text.size(), 13u);
  EXPECT_TRUE(text.starts_with("before\n") && text.ends_with("after\n"));
  EXPECT_TRUE(HoldsTheDocument(text.substr(7, text.size() - 13)));
}

// A save that fails: the message, and the folder exactly as it was.
struct FailedTarget {
  std::string name;
  std::function<std::string(const ScratchFolder&)> prepare;
  std::string verb;  // "create" or "write"
  std::string reason;
};

void PrintTo(const FailedTarget& target, std::ostream* out) { *out << target.name; }

class SaveFails : public testing::TestWithParam<FailedTarget> {};

TEST_P(SaveFails, SaysWhyAndLeavesTheFolderAlone) {
  const ScratchFolder folder("fail-" + GetParam().name);
  folder.Write("keep.wrl", "old");
  const std::string path = GetParam().prepare(folder);
  const auto namesBefore = NamesIn(folder);
  try {
    SaveDocument(path);
    ADD_FAILURE() << "saved to " << path;
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot " + GetParam().verb + " file " + path + ": " + GetParam().reason);
  }
  EXPECT_EQ(NamesIn(folder), namesBefore);
  EXPECT_EQ(ReadFile(folder / "keep.wrl"), "old");
}

const FailedTarget kFailedTargets[] = {
    {"FullDevice", [](const ScratchFolder&) { return std::string("/dev/full"); },
     "write", "No space left on device"},
    {"MissingFolder", [](const ScratchFolder& f) { return f / "missing/scene.wrl"; },
     "create", "No such file or directory"},
    {"FolderAsPath",
     [](const ScratchFolder& f) {
       fs::create_directories(f / "taken/inside");
       return f / "taken";
     },
     "create", "Is a directory"},
    {"NameTooLong", [](const ScratchFolder& f) { return f / std::string(256, 'n'); },
     "create", "File name too long"},
};

INSTANTIATE_TEST_SUITE_P(Targets, SaveFails, testing::ValuesIn(kFailedTargets), CaseName<FailedTarget>);

TEST(SaveFile, WriterThatThrowsLeavesTheOldFile) {
  const ScratchFolder folder("save-throw");
  const std::string old = Document() + "old";
  const std::string path = folder.Write("scene.wrl", old);
  EXPECT_THROW(SaveFile(path,
                        [](TVrmlSink& sink) {
                          WriteInPieces(sink, Document());
                          throw std::runtime_error("stopped");
                        }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{fs::canonical(path)});
}

// Files may grow to 1 MiB here: a longer write fails with EFBIG, the way a
// full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : oldSignal_(::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  sighandler_t oldSignal_;
};

TEST(SaveFile, FailingWriteStopsTheWriterAndLeavesTheOldFile) {
  const ScratchFolder folder("save-full");
  const std::string path = folder.Write("scene.wrl", "old");
  const std::string piece(kPiece, 'x');
  int piecesAfterFailure = 0;
  int pieces = 0;
  try {
    const FileSizeLimit limit(1024 * 1024);
    SaveFile(path, [&](TVrmlSink& sink) {
      for (pieces = 0; pieces < 1000; ++pieces) {
        try {
          sink.Write(piece.data(), piece.size());
        } catch (...) {
          ++piecesAfterFailure;
          throw;
        }
      }
    });
    ADD_FAILURE() << "saved 64 MiB under a 1 MiB limit";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write file " + path + ": File too large");
  }
  EXPECT_EQ(piecesAfterFailure, 1);
  EXPECT_EQ(pieces, 16) << "the piece that crosses 1 MiB fails";
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{fs::canonical(path)});
}

// A save killed part-way leaves nothing behind: the child writes a few
// pieces, tells the parent, and waits to be killed.
TEST(SaveFile, KilledSaveLeavesOnlyTheOldFile) {
  const ScratchFolder folder("save-kill");
  const std::string path = folder.Write("scene.wrl", "old");
  int told[2];
  ASSERT_EQ(::pipe(told), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(told[0]);
    try {
      SaveFile(path, [&](TVrmlSink& sink) {
        WriteInPieces(sink, Document());
        (void)!::write(told[1], "w", 1);
        for (;;) ::pause();
      });
    } catch (...) {
    }
    ::_exit(1);
  }
  ::close(told[1]);
  char byte = 0;
  const bool written = ::read(told[0], &byte, 1) == 1;
  ::close(told[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(written) << "the child failed before it wrote";
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{fs::canonical(path)});
  EXPECT_EQ(ReadFile(path), "old");
}

}  // namespace
