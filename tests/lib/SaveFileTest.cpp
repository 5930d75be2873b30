// Saving a file by name: what the path names afterwards, what is left in the
// folder, and what a failure says.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
#include "saving/SaveFiles.h"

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

// The names in `after` that are not in `before`.
std::set<std::string> NewNames(const std::set<std::string>& before, std::set<std::string> after) {
  std::erase_if(after, [&](const std::string& name) { return before.contains(name); });
  return after;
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

// Runs `body` in a child process; what it returned, or how the child ended
// when a signal ended it.
std::string InChild(const std::function<std::string()>& body) {
  int told[2];
  if (::pipe(told) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(told[0]);
    ::alarm(20);
    const std::string said = body();
    (void)!::write(told[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(told[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = ::read(told[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
  ::close(told[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "<ended by signal " + std::to_string(WTERMSIG(status)) + ">";
  return said;
}

// What the save threw, the path shown as PATH, and whether SIGPIPE was left
// blocked or pending.
std::string SaveReporting(const std::string& path) {
  std::string said;
  try {
    SaveDocument(path);
    said = "saved";
  } catch (const EFileError& e) {
    said = e.what();
    if (const auto at = said.find(path); at != std::string::npos) said.replace(at, path.size(), "PATH");
  }
  sigset_t blocked, pending;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  ::sigpending(&pending);
  if (sigismember(&blocked, SIGPIPE)) said += "; SIGPIPE stays blocked";
  if (sigismember(&pending, SIGPIPE)) said += "; SIGPIPE stays pending";
  return said;
}

// A reader that quits is the save's error, not the end of the saving process
// (a window saving into a FIFO would vanish).
TEST(SaveFile, ReaderThatQuitsIsAFileErrorNotTheProcesssEnd) {
  const ScratchFolder folder("save-quit");
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(InChild([&] {
              // The reader takes a little of the first piece and quits; the
              // save then waits on a full pipe.
              const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              std::thread quitting([reader] {
                pollfd wait{reader, POLLIN, 0};
                ::poll(&wait, 1, 10000);
                char some[100];
                (void)!::read(reader, some, sizeof some);
                ::close(reader);
              });
              std::string said = SaveReporting(fifo);
              quitting.join();
              return said;
            }),
            "Cannot write file PATH: Broken pipe");

  EXPECT_EQ(InChild([] {
              int ends[2];
              if (::pipe(ends) != 0) return std::string("<no pipe>");
              ::close(ends[0]);
              return SaveReporting("/dev/fd/" + std::to_string(ends[1]));
            }),
            "Cannot write file PATH: Broken pipe");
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
  // A document refused part-way adds nothing.
  EXPECT_THROW(SaveFile("/proc/self/fd/" + std::to_string(output),
                        [](TVrmlSink& sink) {
                          WriteInPieces(sink, Document());
                          throw std::runtime_error("refused");
                        }),
               std::runtime_error);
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

// $TMPDIR for as long as it lives.
class TemporaryFolderVariable {
 public:
  explicit TemporaryFolderVariable(const std::string& value) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~TemporaryFolderVariable() {
    if (old_.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

// A text too long for memory waits in $TMPDIR before it goes into a file the
// process has open; a problem there is the temporary folder's, not the file's.
TEST(SaveFile, TemporaryFolderThatFailsIsNamed) {
  const ScratchFolder folder("save-tmpdir");
  const std::string path = folder.Write("scene.wrl", "old");
  const std::string notAFolder = folder.Write("plain", "");
  const int output = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(output, 0);
  const std::string own = "/proc/self/fd/" + std::to_string(output);
  const std::string big(KelVrmlA::detail::StagedText::kStagedInMemory + kPiece, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {folder / "missing", "No such file or directory"},
      {notAFolder, "Not a directory"},
  };
  for (const auto& [temporaryFolder, reason] : cases) {
    const TemporaryFolderVariable variable(temporaryFolder);
    try {
      SaveFile(own, [&](TVrmlSink& sink) { WriteInPieces(sink, big); });
      ADD_FAILURE() << "saved with TMPDIR=" << temporaryFolder;
    } catch (const EFileError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot create a temporary file in $TMPDIR (" + temporaryFolder + ") for " + own + ": " + reason);
    }
  }
  ::close(output);
  EXPECT_EQ(ReadFile(path), "old");
}

// Two saves that write one file in place at once (a read-only folder or a
// sticky one forces that; here another process's descriptor does) would
// leave it mixed: one waits while the other holds the file's write lock, and
// then writes its whole text over whatever the first left.
TEST(SaveFile, InPlaceSaveWaitsForTheSaveBeforeIt) {
  const ScratchFolder folder("save-wait");
  const std::string path = folder.Write("scene.wrl", "old");
  const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const pid_t holder = ::fork();
  if (holder == 0)
    for (;;) ::pause();
  ::close(held);
  const std::string through = "/proc/" + std::to_string(holder) + "/fd/" + std::to_string(held);

  // The save before: the lock on the whole file, as a save takes it.
  const int first = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(first, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(first, F_OFD_SETLK, &whole), 0);
  const pid_t second = ::fork();
  if (second == 0) {
    ::close(first);  // the copy would share the lock
    ::alarm(20);
    try {
      SaveDocument(through);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::usleep(300 * 1000);
  EXPECT_EQ(::waitpid(second, nullptr, WNOHANG), 0) << "the second save did not wait";
  EXPECT_TRUE(ReadFile(path) == "old") << "the second save wrote while the first held the file";
  // The first leaves a longer text; the second's comes over it whole.
  const std::string longer = Document() + std::string(1 << 20, 'x');
  EXPECT_EQ(::pwrite(first, longer.data(), longer.size(), 0), static_cast<ssize_t>(longer.size()));
  ::close(first);
  int status = -1;
  ::waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(HoldsTheDocument(ReadFile(path)));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
}

// An extended attribute's value, or "<none>".
std::string Attribute(const std::string& path, const char* name) {
  std::string value(65536, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (size < 0) return "<none>";
  value.resize(static_cast<std::size_t>(size));
  return value;
}

// A replaced file keeps what its ACL grants others and the user's attributes;
// one whose folder hands an ACL to new files does not gain it.
TEST(SaveFile, ReplacedFileKeepsItsAclAndAttributes) {
  const ScratchFolder folder("save-acl");
  const std::string path = folder.Write("scene.wrl", "old");
  const std::string plain = folder.Write("plain.wrl", "old");
  ::chmod(path.c_str(), 0660);
  ::chmod(plain.c_str(), 0640);
  const std::string acl = "setfacl -m u:65534:rw,g:65534:r '" + path + "' && setfacl -d -m u:65534:rwx '" +
                          folder.Path() + "' 2>/dev/null";
  if (std::system(acl.c_str()) != 0) GTEST_SKIP() << "setfacl is missing, or this file system keeps no ACLs";
  const std::string binary("\0\1\2\xff", 4);
  ASSERT_EQ(::setxattr(path.c_str(), "user.kel.origin", "test", 4, 0), 0);
  ASSERT_EQ(::setxattr(path.c_str(), "user.kel.binary", binary.data(), binary.size(), 0), 0);
  const std::string aclBefore = Attribute(path, "system.posix_acl_access");
  ASSERT_NE(aclBefore, "<none>");
  const ino_t oldFile = LinkStatus(path).st_ino;

  SaveDocument(path);
  SaveDocument(plain);
  EXPECT_TRUE(HoldsTheDocument(ReadFile(path)));
  EXPECT_NE(LinkStatus(path).st_ino, oldFile) << "replaced, not written in place";
  EXPECT_TRUE(Attribute(path, "system.posix_acl_access") == aclBefore) << "the ACL changed";
  EXPECT_EQ(LinkStatus(path).st_mode & 07777, 0660);
  EXPECT_EQ(Attribute(path, "user.kel.origin"), "test");
  EXPECT_EQ(Attribute(path, "user.kel.binary"), binary);
  EXPECT_TRUE(HoldsTheDocument(ReadFile(plain)));
  EXPECT_EQ(Attribute(plain, "system.posix_acl_access"), "<none>") << "the folder's ACL came with the new file";
  EXPECT_EQ(LinkStatus(plain).st_mode & 07777, 0640);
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

// The system would stop reading the name at the NUL and save "scene.wrl".
TEST(SaveFile, PathWithANulIsRefusedNamingIt) {
  const ScratchFolder folder("save-nul");
  const std::string path = folder / std::string("scene.wrl\0.x3d", 14);
  try {
    SaveDocument(path);
    ADD_FAILURE() << "saved";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file " + folder / "scene.wrl\\0.x3d: a path cannot hold a NUL character");
  }
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{});
}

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

// A save in a child process that has written part of the document and
// waits to be killed; -1 when it failed before.
pid_t PausedSave(const std::string& path) {
  int told[2];
  if (::pipe(told) != 0) return -1;
  const pid_t child = ::fork();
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
  if (!written) ::waitpid(child, nullptr, 0);
  return written ? child : -1;
}

// True when the child was killed.
bool Kill(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status);
}

TEST(SaveFile, KilledSaveLeavesOnlyTheOldFile) {
  const ScratchFolder folder("save-kill");
  const std::string path = folder.Write("scene.wrl", "old");
  const pid_t child = PausedSave(path);
  ASSERT_GT(child, 0) << "the child failed before it wrote";
  EXPECT_TRUE(Kill(child));
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{fs::canonical(path)});
  EXPECT_EQ(ReadFile(path), "old");
}

// Every temporary named, as where O_TMPFILE is refused, while it lives.
class NamedTemporariesOnly {
 public:
  NamedTemporariesOnly() { KelVrmlA::detail::UseNamedTemporariesOnly(true); }
  ~NamedTemporariesOnly() { KelVrmlA::detail::UseNamedTemporariesOnly(false); }
};

// There a killed save leaves its temporary; the next save of the file
// removes it, but not the temporary of a save still running.
TEST(SaveFile, NextSaveRemovesWhatAKilledSaveLeftWithoutUnnamedFiles) {
  const NamedTemporariesOnly named;
  const ScratchFolder folder("save-named");
  const std::string path = folder.Write("scene.wrl", "old");
  folder.Write(".other.wrl.kvAbCdEf", "a temporary of another file");
  const auto untouched = NamesIn(folder);

  const pid_t killed = PausedSave(path);
  ASSERT_GT(killed, 0);
  EXPECT_TRUE(Kill(killed));
  const auto left = NewNames(untouched, NamesIn(folder));
  ASSERT_EQ(left.size(), 1u) << "the killed save left nothing to remove";
  EXPECT_TRUE(fs::path(*left.begin()).filename().string().starts_with(".scene.wrl.kv"));

  const pid_t running = PausedSave(path);
  ASSERT_GT(running, 0);
  auto expected = NamesIn(folder);
  expected.erase(*left.begin());
  SaveDocument(path);
  EXPECT_TRUE(HoldsTheDocument(ReadFile(path)));
  EXPECT_EQ(NamesIn(folder), expected) << "the killed save's temporary stays or the running one's went";

  EXPECT_TRUE(Kill(running));
  SaveDocument(path);
  EXPECT_EQ(NamesIn(folder), untouched);
}

}  // namespace
