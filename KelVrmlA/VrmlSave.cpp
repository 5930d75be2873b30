#include "KelVrmlA/VrmlSave.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "KelVrmlA/VrmlErrors.h"
#include "SaveFileWithoutSync.h"

namespace KelVrmlA {

namespace {

enum class Sync { ToDisk, No };

[[noreturn]] void ThrowCannotCreate(const std::string& path, int error) {
  throw EFileError("Cannot create file " + path + ": " + std::strerror(error));
}

[[noreturn]] void ThrowCannotWrite(const std::string& path, int error) {
  throw EFileError("Cannot write file " + path + ": " + std::strerror(error));
}

// Owns one open file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }

  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }
  // Closes now; returns the error of a failed close, or 0. EINTR still closes
  // on Linux, and a retry could close someone else's descriptor.
  int Close() {
    const int result = ::close(std::exchange(descriptor_, -1));
    return result == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int descriptor_;
};

// Streams into an open file; the first failed write stops the save.
class FileSink : public TVrmlSink {
 public:
  FileSink(int file, const std::string& path) : file_(file), path_(path) {}
  void Write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t written = ::write(file_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        ThrowCannotWrite(path_, errno);
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

 private:
  int file_;
  const std::string& path_;
};

// Where a save goes once symbolic links are followed.
struct Target {
  std::string path;
  bool exists = false;
  bool inPlace = false;  // written into as it is, never replaced
  int ownDescriptor = -1;  // this process's descriptor that the path names
  struct stat status {};
};

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool IsInProc(const std::string& path) {
  struct statfs system {};
  return ::statfs(FolderOf(path).c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// The descriptor a link /proc/self/fd/N (or /dev/fd/N) stands for, or -1.
int OwnDescriptorNamed(const std::string& link) {
  char* folder = ::realpath(FolderOf(link).c_str(), nullptr);
  const bool own = folder != nullptr && folder == "/proc/" + std::to_string(::getpid()) + "/fd";
  std::free(folder);
  const std::string name = link.substr(link.rfind('/') + 1);
  if (!own || name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(name);
}

// Follows symbolic links one at a time, so that a dangling link still names
// the file to create. A link in /proc (where /dev/stdout leads) stands for a
// file this process has open: it is not followed but marks the target as one
// to write in place.
Target FollowLinks(const std::string& path) {
  Target target{path};
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    if (::lstat(target.path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    if (IsInProc(target.path)) {
      target.inPlace = true;
      target.ownDescriptor = OwnDescriptorNamed(target.path);
      break;
    }
    std::string leadsTo(PATH_MAX, '\0');
    const ssize_t size = ::readlink(target.path.c_str(), leadsTo.data(), leadsTo.size());
    if (size < 0) break;
    leadsTo.resize(static_cast<std::size_t>(size));
    const bool relative = !leadsTo.starts_with('/') && target.path.find('/') != std::string::npos;
    target.path = relative ? target.path.substr(0, target.path.rfind('/') + 1) + leadsTo : leadsTo;
  }
  return target;
}

Target FindTarget(const std::string& path) {
  Target target = FollowLinks(path);
  if (::stat(path.c_str(), &target.status) == 0) {
    if (S_ISDIR(target.status.st_mode)) ThrowCannotCreate(path, EISDIR);
    target.exists = true;
    if (!S_ISREG(target.status.st_mode)) target.inPlace = true;
  } else if (errno != ENOENT) {
    ThrowCannotCreate(path, errno);
  }
  return target;
}

// Devices, FIFOs and sockets are written as they are: replacing /dev/null
// with a file would break the system, and a FIFO's reader waits on this one.
// A path to one of this process's own descriptors (/dev/stdout) is written
// through that descriptor, so that the text goes where the process's other
// output goes: at its offset, after what it has written already.
void WriteInPlace(const std::string& path, const Target& target, TVrmlWriteCallback write) {
  if (target.ownDescriptor >= 0) {
    FileSink sink(target.ownDescriptor, path);
    write(sink);
    return;
  }
  // A regular file open in another process is emptied first, as `>` would.
  const int empty = S_ISREG(target.status.st_mode) ? O_TRUNC : 0;
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | empty));
  if (!file.IsOpen()) ThrowCannotCreate(path, errno);
  FileSink sink(file.Get(), path);
  write(sink);
  if (const int error = file.Close()) ThrowCannotWrite(path, error);
}

// The new content, beside the file it replaces. Where the file system allows
// it the file has no name until it is complete, so that a killed save leaves
// nothing; otherwise it has a short random name, removed again on failure.
class TemporaryFile {
 public:
  TemporaryFile(int folder, mode_t mode, const std::string& path)
      : folder_(folder), path_(path), random_(std::random_device{}()), file_(-1) {
    file_ = FileDescriptor(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file_.IsOpen()) return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) ThrowCannotCreate(path_, errno);
    do {
      name_ = RandomName();
      file_ = FileDescriptor(::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    } while (!file_.IsOpen() && errno == EEXIST);
    if (!file_.IsOpen()) {
      name_.clear();
      ThrowCannotCreate(path_, errno);
    }
  }
  ~TemporaryFile() {
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Descriptor() const { return file_.Get(); }

  // Owner first: changing it clears the set-user-ID bit that chmod then sets.
  void TakeOwnerAndMode(const struct stat& old) {
    if (::fchown(file_.Get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) ThrowCannotCreate(path_, errno);
    if (::fchmod(file_.Get(), old.st_mode & 07777) != 0) ThrowCannotCreate(path_, errno);
  }

  void SyncToDisk() {
    if (::fsync(file_.Get()) != 0) ThrowCannotWrite(path_, errno);
  }

  // Gives the file a name if it has none yet, closes it and renames it over
  // `name`.
  void Replace(const std::string& name) {
    if (name_.empty()) GiveName();
    if (const int error = file_.Close()) ThrowCannotWrite(path_, error);
    if (::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) ThrowCannotCreate(path_, errno);
    name_.clear();
  }

 private:
  std::string RandomName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    std::string name = ".kv";
    for (int i = 0; i < 6; ++i) name += kLetters[letter(random_)];
    return name;
  }

  // Links the unnamed file into the folder: through /proc, which any process
  // may do, or by descriptor, which needs CAP_DAC_READ_SEARCH.
  void GiveName() {
    const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
    for (;;) {
      std::string name = RandomName();
      int result = ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
      if (result != 0 && errno == ENOENT) result = ::linkat(file_.Get(), "", folder_, name.c_str(), AT_EMPTY_PATH);
      if (result == 0) {
        name_ = std::move(name);
        return;
      }
      if (errno != EEXIST) ThrowCannotCreate(path_, errno);
    }
  }

  int folder_;
  const std::string& path_;
  std::mt19937 random_;
  FileDescriptor file_;
  std::string name_;  // empty while the file has no name of its own
};

void ReplaceFile(const std::string& path, const Target& target, TVrmlWriteCallback write,
                 Sync sync) {
  const std::string name = target.path.substr(target.path.rfind('/') + 1);
  FileDescriptor folder(::open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsOpen()) ThrowCannotCreate(path, errno);
  TemporaryFile file(folder.Get(), target.exists ? target.status.st_mode & 0777 : 0666, path);
  if (target.exists) file.TakeOwnerAndMode(target.status);
  FileSink sink(file.Descriptor(), path);
  write(sink);
  if (sync == Sync::ToDisk) file.SyncToDisk();
  file.Replace(name);
  // The rename itself is only durable once the folder is.
  if (sync == Sync::ToDisk && ::fsync(folder.Get()) != 0) ThrowCannotWrite(path, errno);
}

void Save(const std::string& path, TVrmlWriteCallback write, Sync sync) {
  const Target target = FindTarget(path);
  if (target.inPlace)
    WriteInPlace(path, target, write);
  else
    ReplaceFile(path, target, write, sync);
}

}  // namespace

void SaveFile(const std::string& path, TVrmlWriteCallback write) {
  Save(path, write, Sync::ToDisk);
}

namespace detail {
void SaveFileWithoutSync(const std::string& path, TVrmlWriteCallback write) {
  Save(path, write, Sync::No);
}
}  // namespace detail

}  // namespace KelVrmlA
