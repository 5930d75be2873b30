#include "saving/SaveTarget.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "KelVrmlA/VrmlErrors.h"

// The library follows the links of a path itself, a name at a time, instead
// of leaving that to the kernel's open: a save keeps the links and replaces
// the file they lead to, so it needs the folder and the name where the chain
// ends, which an open does not tell. Following them itself, it applies the
// kernel's rules for links and files in shared sticky folders
// (fs.protected_symlinks, protected_fifos and protected_regular) whether or
// not the administrator switched them on. Where no link is in the way, the
// kernel resolves the folder itself (openat2 with RESOLVE_NO_SYMLINKS).

namespace KelVrmlA::detail {

namespace {

constexpr int kMostLinks = 40;  // as the kernel follows

struct stat StatusOf(int file, const std::string& path) {
  struct stat status {};
  if (::fstat(file, &status) != 0) ThrowCannotCreate(path, errno);
  return status;
}

bool OnProc(int folder) {
  struct statfs system {};
  return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// A sticky folder that everyone may write to, such as /tmp.
bool IsSharedSticky(const struct stat& folder) {
  return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// In such a folder, what another user put there is not to be trusted: a link
// is followed and a FIFO or regular file written only when the caller or
// the folder's owner owns it. Otherwise anyone could lead another user's save
// onto that user's own files, or feed it into a pipe of theirs.
void CheckOwnerInSharedFolder(int folder, const struct stat& entry, const std::string& path) {
  const struct stat folderStatus = StatusOf(folder, path);
  if (IsSharedSticky(folderStatus) && entry.st_uid != ::geteuid() && entry.st_uid != folderStatus.st_uid)
    ThrowCannotCreate(path, EACCES);
}

bool HasCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

// A file is replaced only where the caller may add and remove names in its
// folder; in a sticky folder only the file's owner, the folder's owner or a
// process with CAP_FOWNER may remove it. Elsewhere it is written in place.
bool MayReplace(int folder, const struct stat& file, const std::string& path) {
  if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
  const struct stat folderStatus = StatusOf(folder, path);
  const uid_t caller = ::geteuid();
  return !(folderStatus.st_mode & S_ISVTX) || file.st_uid == caller || folderStatus.st_uid == caller ||
         HasCapability(CAP_FOWNER);
}

// The descriptor of this process that a name in /proc/self/fd stands for,
// or -1.
int OwnDescriptor(int folder, const std::string& name) {
  struct stat own {}, here {};
  if (::stat("/proc/self/fd", &own) != 0 || ::fstat(folder, &here) != 0) return -1;
  if (own.st_dev != here.st_dev || own.st_ino != here.st_ino) return -1;
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(name);
}

class LinkWalk {
 public:
  explicit LinkWalk(const std::string& path) : path_(path) {}

  void CountLink() {
    if (++links_ > kMostLinks) ThrowCannotCreate(path_, ELOOP);
  }

  std::string ReadLink(int folder, const std::string& name) {
    std::string target(PATH_MAX, '\0');
    const ssize_t size = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (size < 0) ThrowCannotCreate(path_, errno);
    if (size == 0) ThrowCannotCreate(path_, ENOENT);
    target.resize(static_cast<std::size_t>(size));
    return target;
  }

  // The folder `part` names, relative to `base`.
  FileDescriptor OpenFolder(int base, const std::string& part) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    FileDescriptor folder(static_cast<int>(::syscall(SYS_openat2, base, part.c_str(), &how, sizeof how)));
    // Failed for a link on the way, or for no openat2: walked a name at a
    // time, which also finds the real reason of any other failure.
    return folder.IsOpen() ? std::move(folder) : WalkFolder(base, part);
  }

 private:
  FileDescriptor WalkFolder(int base, const std::string& part) {
    FileDescriptor at(part.starts_with('/') ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                            : ::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!at.IsOpen()) ThrowCannotCreate(path_, errno);
    for (std::size_t start = 0; start < part.size();) {
      const std::size_t end = std::min(part.find('/', start), part.size());
      const std::string name = part.substr(start, end - start);
      start = end + 1;
      if (name.empty() || name == ".") continue;
      struct stat status {};
      if (::fstatat(at.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) ThrowCannotCreate(path_, errno);
      FileDescriptor next;
      if (S_ISLNK(status.st_mode)) {
        CountLink();
        if (OnProc(at.Get())) {
          // /proc/self and the like: the kernel's to follow.
          next = FileDescriptor(::openat(at.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        } else {
          CheckOwnerInSharedFolder(at.Get(), status, path_);
          next = OpenFolder(at.Get(), ReadLink(at.Get(), name));
        }
      } else {
        next = FileDescriptor(::openat(at.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      }
      if (!next.IsOpen()) ThrowCannotCreate(path_, errno);
      at = std::move(next);
    }
    return at;
  }

  const std::string& path_;
  int links_ = 0;
};

// The system would read the path only up to its NUL, a shorter name than the
// one asked for; the message shows the NUL as \0.
void RefuseNul(const std::string& path) {
  if (path.find('\0') == std::string::npos) return;
  std::string shown;
  for (const char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  throw EFileError("Cannot create file " + shown + ": a path cannot hold a NUL character");
}

}  // namespace

SaveTarget FindSaveTarget(const std::string& path) {
  if (path.empty()) ThrowCannotCreate(path, ENOENT);
  RefuseNul(path);
  LinkWalk walk(path);
  SaveTarget target;
  FileDescriptor base(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!base.IsOpen()) ThrowCannotCreate(path, errno);
  struct stat status {};
  for (std::string rest = path;;) {
    // Only a folder can be named so; a link to one with a slash dangles.
    if (rest.ends_with('/')) ThrowCannotCreate(path, EISDIR);
    const auto slash = rest.rfind('/');
    target.name = rest.substr(slash + 1);
    target.folder = slash == std::string::npos ? FileDescriptor(::fcntl(base.Get(), F_DUPFD_CLOEXEC, 0))
                                               : walk.OpenFolder(base.Get(), rest.substr(0, slash + 1));
    if (!target.folder.IsOpen()) ThrowCannotCreate(path, errno);
    if (target.name == "." || target.name == "..") ThrowCannotCreate(path, EISDIR);
    if (::fstatat(target.folder.Get(), target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) ThrowCannotCreate(path, errno);
      return target;  // a new file
    }
    if (!S_ISLNK(status.st_mode)) break;
    walk.CountLink();
    if (OnProc(target.folder.Get())) {
      target.throughProc = true;
      break;
    }
    CheckOwnerInSharedFolder(target.folder.Get(), status, path);
    rest = walk.ReadLink(target.folder.Get(), target.name);
    base = std::move(target.folder);
  }

  const int folder = target.folder.Get();
  if (target.throughProc) {
    // What the link stands for: an open file, a pipe, a device.
    if (::fstatat(folder, target.name.c_str(), &status, 0) != 0) ThrowCannotCreate(path, errno);
    target.ownDescriptor = OwnDescriptor(folder, target.name);
  } else if (S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode)) {
    CheckOwnerInSharedFolder(folder, status, path);
  }
  if (S_ISDIR(status.st_mode)) ThrowCannotCreate(path, EISDIR);
  // Write permission as the kernel grants it to this process, root's too.
  if (target.ownDescriptor < 0 && ::faccessat(folder, target.name.c_str(), W_OK, AT_EACCESS) != 0)
    ThrowCannotCreate(path, errno);
  target.exists = true;
  target.status = status;
  if (!S_ISREG(status.st_mode))
    target.way = SaveTarget::Way::Stream;
  else if (target.ownDescriptor >= 0)
    target.way = SaveTarget::Way::WriteAtOffset;
  else if (target.throughProc || !MayReplace(folder, status, path))
    target.way = SaveTarget::Way::Rewrite;
  return target;
}

}  // namespace KelVrmlA::detail
