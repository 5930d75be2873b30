// Saving as root and as other users sharing a machine, on a small file system
// of the test's own in a mount namespace of its own: what the system refuses
// the save refuses, and afterwards each file has the bytes, owner, group and
// mode it should, and nothing else is left.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "saving/SaveFiles.h"
#include "test_files.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlSave.h"

namespace {

namespace fs = std::filesystem;
using KelVrmlA::TVrmlSink;
using test_files::ReadFile;
using test_files::ScratchFolder;

struct User {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

constexpr gid_t kShared = 4300;        // a group that nobody belongs to
const User kRoot{0, 0, {}};
const User kNobody{65534, 65534, {kShared}};
const User kThird{4242, 4242, {}};

const std::string kOld = "old text, 19 bytes\n";

// About 200 KiB in numbered lines; the big one is too long to be held in memory.
std::string Document() {
  std::string text = "#VRML V2.0 utf8\n";
  for (int line = 0; text.size() < 200 * 1024; ++line) text += "# line " + std::to_string(line) + "\n";
  return text;
}
std::string BigDocument() {
  std::string text;
  while (text.size() <= KelVrmlA::detail::StagedText::kStagedInMemory) text += Document();
  return text;
}

enum class Text { Document, Big, Refused };

void WriteText(TVrmlSink& sink, Text kind) {
  const std::string text = kind == Text::Big ? BigDocument() : Document();
  for (std::size_t at = 0; at < text.size(); at += 65536)
    sink.Write(text.data() + at, std::min<std::size_t>(65536, text.size() - at));
  if (kind == Text::Refused) throw KelVrmlA::EKelVrmlError("Cannot write NaN in Transform.translation");
}

// The test's file system, a tmpfs that root fills before each save.
class Place {
 public:
  explicit Place(const std::string& root) : root_(root) {}
  ~Place() {
    for (const pid_t holder : holders_) {
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
    }
  }

  std::string operator/(const std::string& name) const { return root_ + name; }

  void Folder(const std::string& name, mode_t mode, uid_t uid = 0, gid_t gid = 0) const {
    ASSERT_EQ(::mkdir((root_ + name).c_str(), 0700), 0) << name;
    Own(name, uid, gid, mode);
  }
  void File(const std::string& name, mode_t mode, uid_t uid = 0, gid_t gid = 0, const std::string& text = kOld) {
    test_files::WriteFile(root_ + name, text);
    texts_[name] = text;
    Own(name, uid, gid, mode);
  }
  void Link(const std::string& name, const std::string& leadsTo, uid_t uid) const {
    ASSERT_EQ(::symlink(leadsTo.c_str(), (root_ + name).c_str()), 0) << name;
    ASSERT_EQ(::lchown((root_ + name).c_str(), uid, uid), 0) << name;
  }
  void Fifo(const std::string& name, mode_t mode, uid_t uid) const {
    ASSERT_EQ(::mkfifo((root_ + name).c_str(), 0600), 0) << name;
    Own(name, uid, uid, mode);
  }
  // Another process that holds the file open; the path to its descriptor.
  std::string HeldOpen(const std::string& name) {
    const int file = ::open((root_ + name).c_str(), O_RDONLY);
    const pid_t holder = ::fork();
    if (holder == 0)
      for (;;) ::pause();
    ::close(file);
    holders_.push_back(holder);
    return "/proc/" + std::to_string(holder) + "/fd/" + std::to_string(file);
  }
  // Leaves 64 KiB free.
  void FillDisk() const {
    struct statvfs system {};
    ASSERT_EQ(::statvfs(root_.c_str(), &system), 0);
    const off_t free = static_cast<off_t>(system.f_bavail * system.f_frsize);
    const int filler = ::open((root_ + "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::posix_fallocate(filler, 0, free - 64 * 1024), 0);
    ::close(filler);
  }
  // The text the file was made with.
  const std::string& OldText(const std::string& name) { return texts_[name]; }

 private:
  void Own(const std::string& name, uid_t uid, gid_t gid, mode_t mode) const {
    ASSERT_EQ(::chown((root_ + name).c_str(), uid, gid), 0) << name;
    ASSERT_EQ(::chmod((root_ + name).c_str(), mode), 0) << name;
  }

  std::string root_;
  std::map<std::string, std::string> texts_;
  std::vector<pid_t> holders_;
};

// Takes the user's ids, as setpriv would.
bool Become(const User& user) {
  return ::setgroups(user.groups.size(), user.groups.data()) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
         ::setresuid(user.uid, user.uid, user.uid) == 0;
}

// A save as `user` in a child process, with $TMPDIR in the test's file
// system; what it threw, or "" when it saved.
std::string SaveAs(const User& user, const std::string& path, Text text, const std::string& temporaryFolder) {
  int message[2];
  if (::pipe(message) != 0) return "<no pipe>";
  const pid_t saver = ::fork();
  if (saver == 0) {
    ::close(message[0]);
    ::alarm(20);  // a FIFO opened by mistake would wait for ever
    std::string what;
    if (!Become(user) || ::setenv("TMPDIR", temporaryFolder.c_str(), 1) != 0) {
      what = std::string("<cannot become the user: ") + std::strerror(errno) + ">";
    } else {
      try {
        KelVrmlA::SaveFile(path, [text](TVrmlSink& sink) { WriteText(sink, text); });
      } catch (const std::exception& e) {
        what = e.what();
      }
    }
    (void)!::write(message[1], what.data(), what.size());
    ::_exit(0);
  }
  ::close(message[1]);
  std::string what;
  char buffer[512];
  for (ssize_t got; (got = ::read(message[0], buffer, sizeof buffer)) > 0;)
    what.append(buffer, static_cast<std::size_t>(got));
  ::close(message[0]);
  int status = 0;
  ::waitpid(saver, &status, 0);
  if (!WIFEXITED(status)) return "<save ended by signal " + std::to_string(WTERMSIG(status)) + ">";
  return what;
}

// Everything below the folder, with the kind of each entry.
std::map<std::string, mode_t> EntriesIn(const std::string& folder) {
  std::map<std::string, mode_t> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    entries[entry.path().string()] = status.st_mode & S_IFMT;
  }
  return entries;
}

enum class After { Old, New, Fifo };

struct UserCase {
  std::string name;
  const User& saver;
  // Makes the files beside the common ones and returns the path to save to.
  std::function<std::string(Place&)> prepare;
  Text text;
  std::string message;  // "" for a save that succeeds; PATH stands for the path
  std::string checked;  // the file looked at afterwards
  After after;
  uid_t uid;
  gid_t gid;
  mode_t mode;
  std::string temporaryFolder = "tmp";  // $TMPDIR
};

void PrintTo(const UserCase& c, std::ostream* out) { *out << c.name; }

const std::string kRefused = "Cannot create file PATH: Permission denied";
const std::string kFull = "Cannot write file PATH: No space left on device";
// TMPDIR stands for the case's temporary folder.
const std::string kTemporaryFull =
    "Cannot write a temporary file in $TMPDIR (TMPDIR) for PATH: No space left on device";

const UserCase kUserCases[] = {
    // In the sticky folder `shared` that everyone may write to, like /tmp.
    {"PlantedLinkIsNotFollowed", kRoot,
     [](Place& p) {
       p.Link("shared/scene.wrl", "../private", kNobody.uid);
       return p / "shared/scene.wrl";
     },
     Text::Document, kRefused, "private", After::Old, 0, 0, 0600},
    {"PlantedLinkAtTheSecondHopIsNotFollowed", kRoot,
     [](Place& p) {
       p.Link("shared/scene.wrl", "hop.wrl", kRoot.uid);
       p.Link("shared/hop.wrl", "../private", kNobody.uid);
       return p / "shared/scene.wrl";
     },
     Text::Document, kRefused, "private", After::Old, 0, 0, 0600},
    {"PlantedFolderLinkIsNotFollowed", kRoot,
     [](Place& p) {
       p.Link("shared/up", "..", kNobody.uid);
       return p / "shared/up/private";
     },
     Text::Document, kRefused, "private", After::Old, 0, 0, 0600},
    {"PlantedFifoIsNotWritten", kRoot,
     [](Place& p) {
       p.Fifo("shared/scene.wrl", 0622, kNobody.uid);
       return p / "shared/scene.wrl";
     },
     Text::Document, kRefused, "shared/scene.wrl", After::Fifo, kNobody.uid, kNobody.uid, 0622},
    {"OthersFileInTheSharedFolderIsNotWritten", kNobody,
     [](Place& p) {
       p.File("shared/scene.wrl", 0666, kThird.uid, kThird.gid);
       return p / "shared/scene.wrl";
     },
     Text::Document, kRefused, "shared/scene.wrl", After::Old, kThird.uid, kThird.gid, 0666},
    {"OwnLinkIsFollowed", kNobody,
     [](Place& p) {
       p.File("home/scene.wrl", 0640, kNobody.uid, kNobody.gid);
       p.Link("shared/scene.wrl", "../home/scene.wrl", kNobody.uid);
       return p / "shared/scene.wrl";
     },
     Text::Document, "", "home/scene.wrl", After::New, kNobody.uid, kNobody.gid, 0640},
    {"LinkOfTheFoldersOwnerIsFollowed", kRoot,
     [](Place& p) {
       p.Folder("third", 01777, kThird.uid, kThird.gid);
       p.Link("third/scene.wrl", "../private", kThird.uid);
       return p / "third/scene.wrl";
     },
     Text::Document, "", "private", After::New, 0, 0, 0600},
    {"WritableFileOfTheFoldersOwnerIsWrittenInPlace", kNobody,
     [](Place& p) {
       p.File("shared/open.wrl", 0666);
       return p / "shared/open.wrl";
     },
     Text::Document, "", "shared/open.wrl", After::New, 0, 0, 0666},
    // Write permission as the shell's `>` has it.
    {"OwnReadOnlyFileIsNotReplaced", kNobody,
     [](Place& p) {
       p.File("home/scene.wrl", 0444, kNobody.uid, kNobody.gid);
       return p / "home/scene.wrl";
     },
     Text::Document, kRefused, "home/scene.wrl", After::Old, kNobody.uid, kNobody.gid, 0444},
    {"ForeignFileInAGroupWritableFolderIsNotReplaced", kNobody,
     [](Place& p) {
       p.Folder("group", 0775, 0, kNobody.gid);
       p.File("group/scene.wrl", 0644);
       return p / "group/scene.wrl";
     },
     Text::Document, kRefused, "group/scene.wrl", After::Old, 0, 0, 0644},
    {"GroupMembersSaveKeepsTheGroup", kNobody,
     [](Place& p) {
       p.Folder("team", 0775, 0, kShared);
       p.File("team/scene.wrl", 0660, 0, kShared);
       return p / "team/scene.wrl";
     },
     Text::Document, "", "team/scene.wrl", After::New, kNobody.uid, kShared, 0660},
    {"WritableFileInAReadOnlyFolderIsWrittenInPlace", kNobody,
     [](Place& p) {
       p.File("locked/scene.wrl", 0644, kNobody.uid, kNobody.gid);
       return p / "locked/scene.wrl";
     },
     Text::Document, "", "locked/scene.wrl", After::New, kNobody.uid, kNobody.gid, 0644},
    {"BigDocumentInAReadOnlyFolder", kNobody,
     [](Place& p) {
       p.File("locked/scene.wrl", 0644, kNobody.uid, kNobody.gid);
       return p / "locked/scene.wrl";
     },
     Text::Big, "", "locked/scene.wrl", After::New, kNobody.uid, kNobody.gid, 0644},
    // Another process's descriptor of a regular file: written whole or not at all.
    {"ThroughAnotherProcesssDescriptor", kRoot,
     [](Place& p) {
       p.File("held.wrl", 0640, kThird.uid, kThird.gid, std::string(300 * 1024, 'x'));
       return p.HeldOpen("held.wrl");
     },
     Text::Document, "", "held.wrl", After::New, kThird.uid, kThird.gid, 0640},
    {"RefusedDocumentThroughADescriptorKeepsTheFile", kRoot,
     [](Place& p) {
       p.File("held.wrl", 0640, kThird.uid, kThird.gid);
       return p.HeldOpen("held.wrl");
     },
     Text::Refused, "Cannot write NaN in Transform.translation", "held.wrl", After::Old, kThird.uid, kThird.gid,
     0640},
    // A full disk is found before the old text goes.
    {"FullDiskOnReplacing", kRoot,
     [](Place& p) {
       p.File("scene.wrl", 0644);
       p.FillDisk();
       return p / "scene.wrl";
     },
     Text::Document, kFull, "scene.wrl", After::Old, 0, 0, 0644},
    {"FullDiskInAReadOnlyFolder", kNobody,
     [](Place& p) {
       p.File("locked/scene.wrl", 0644, kNobody.uid, kNobody.gid);
       p.FillDisk();
       return p / "locked/scene.wrl";
     },
     Text::Document, kFull, "locked/scene.wrl", After::Old, kNobody.uid, kNobody.gid, 0644},
    {"FullDiskThroughADescriptor", kRoot,
     [](Place& p) {
       p.File("held.wrl", 0640, kThird.uid, kThird.gid);
       p.FillDisk();
       return p.HeldOpen("held.wrl");
     },
     Text::Document, kFull, "held.wrl", After::Old, kThird.uid, kThird.gid, 0640},
    {"FullTemporaryFolderForABigDocument", kNobody,
     [](Place& p) {
       p.File("locked/scene.wrl", 0644, kNobody.uid, kNobody.gid);
       p.FillDisk();
       return p / "locked/scene.wrl";
     },
     Text::Big, kTemporaryFull, "locked/scene.wrl", After::Old, kNobody.uid, kNobody.gid, 0644},
    // The temporary folder's problems are told as its own, not the file's.
    {"TemporaryFolderThatIsReadOnlyIsNamed", kNobody,
     [](Place& p) {
       p.File("locked/scene.wrl", 0644, kNobody.uid, kNobody.gid);
       return p / "locked/scene.wrl";
     },
     Text::Big, "Cannot create a temporary file in $TMPDIR (TMPDIR) for PATH: Permission denied", "locked/scene.wrl",
     After::Old, kNobody.uid, kNobody.gid, 0644, "locked"},
};

bool CanBecome(const User& user) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(Become(user) ? 0 : 1);
  int status = 1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Why the cases cannot run here, or "". The test process moves into a mount
// namespace of its own, once.
std::string WhyNotHere() {
  static const std::string reason = []() -> std::string {
    if (::geteuid() != 0) return "needs root to save as other users";
    if (::unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace of its own: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("cannot make its mounts private: ") + std::strerror(errno);
    for (const User* user : {&kNobody, &kThird})
      if (!CanBecome(*user)) return "cannot switch to user " + std::to_string(user->uid);
    return {};
  }();
  return reason;
}

// A tmpfs of the test's own, in the test process's own mount namespace.
class OwnFileSystem : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string reason = WhyNotHere(); !reason.empty()) GTEST_SKIP() << reason;
    if (::mount("kelvrml", folder_.Path().c_str(), "tmpfs", 0, "size=32m,mode=0755") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
  }

  ScratchFolder folder_{"users"};
  bool mounted_ = false;
};

class SaveAsUser : public OwnFileSystem, public testing::WithParamInterface<UserCase> {};

TEST_P(SaveAsUser, DoesWhatTheSystemAllowsAndNoMore) {
  const UserCase& c = GetParam();
  Place place(folder_.Path());
  place.Folder("shared", 01777);
  place.Folder("tmp", 01777);
  place.Folder("home", 0755, kNobody.uid, kNobody.gid);
  place.Folder("locked", 0755);
  place.File("private", 0600);
  const std::string path = c.prepare(place);
  ASSERT_FALSE(HasFatalFailure());
  const auto entries = EntriesIn(folder_.Path());

  std::string message = c.message;
  const std::string temporaryFolder = place / c.temporaryFolder;
  if (const auto at = message.find("PATH"); at != std::string::npos) message.replace(at, 4, path);
  if (const auto at = message.find("TMPDIR)"); at != std::string::npos) message.replace(at, 6, temporaryFolder);
  EXPECT_EQ(SaveAs(c.saver, path, c.text, temporaryFolder), message);

  const std::string checked = place / c.checked;
  struct stat status {};
  ASSERT_EQ(::lstat(checked.c_str(), &status), 0) << checked;
  EXPECT_EQ(status.st_mode & S_IFMT, c.after == After::Fifo ? S_IFIFO : S_IFREG);
  if (c.after != After::Fifo) {
    const std::string text = ReadFile(checked);
    const std::string expected = c.after == After::Old ? place.OldText(c.checked)
                                 : c.text == Text::Big ? BigDocument()
                                                       : Document();
    EXPECT_TRUE(text == expected) << "holds " << text.size() << " bytes, not the " << expected.size() << " expected";
  }
  EXPECT_EQ(status.st_uid, c.uid);
  EXPECT_EQ(status.st_gid, c.gid);
  EXPECT_EQ(status.st_mode & 07777, c.mode);
  EXPECT_EQ(EntriesIn(folder_.Path()), entries) << "a name came or went";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveAsUser, testing::ValuesIn(kUserCases),
                         [](const testing::TestParamInfo<UserCase>& c) { return c.param.name; });

// A file bind-mounted over another (/etc/hosts in a container) cannot be
// replaced by a rename: it is written in place, as the shell's `>` writes it.
TEST_F(OwnFileSystem, FileThatIsAMountPointIsWrittenInPlace) {
  Place place(folder_.Path());
  place.File("real.wrl", 0644);
  place.File("hosts.wrl", 0644);
  ASSERT_EQ(::mount((place / "real.wrl").c_str(), (place / "hosts.wrl").c_str(), nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  const auto entries = EntriesIn(folder_.Path());
  EXPECT_EQ(SaveAs(kRoot, place / "hosts.wrl", Text::Document, place / "tmp"), "");
  EXPECT_TRUE(ReadFile(place / "hosts.wrl") == Document());
  EXPECT_TRUE(ReadFile(place / "real.wrl") == Document()) << "the mounted file was not the one written";
  EXPECT_EQ(EntriesIn(folder_.Path()), entries) << "a name came or went";
  ::umount2((place / "hosts.wrl").c_str(), MNT_DETACH);
}

// An attribute the saver may not read (user.* of a file it may write but
// not read) could not be given to a new file: the file is written in place
// and keeps it.
TEST_F(OwnFileSystem, AttributesThatCannotBeReadKeepTheFileInPlace) {
  Place place(folder_.Path());
  place.Folder("home", 0755, kNobody.uid, kNobody.gid);
  place.File("home/scene.wrl", 0200, kNobody.uid, kNobody.gid);
  const std::string path = place / "home/scene.wrl";
  if (::setxattr(path.c_str(), "user.kel.origin", "test", 4, 0) != 0)
    GTEST_SKIP() << "this tmpfs keeps no user attributes: " << std::strerror(errno);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  EXPECT_EQ(SaveAs(kNobody, path, Text::Document, place / "tmp"), "");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by a new file";
  EXPECT_TRUE(ReadFile(path) == Document());
  char value[16] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.kel.origin", value, sizeof value), 4);
  EXPECT_STREQ(value, "test");
  EXPECT_EQ(after.st_mode & 07777, 0200);
}

}  // namespace
