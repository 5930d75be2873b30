#include "KelVrmlA/VrmlSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include "KelVrmlA/VrmlErrors.h"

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
  struct stat status {};
};

// The name a dangling link (or chain of links) leads to.
std::string EndOfDanglingLink(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string leadsTo(PATH_MAX, '\0');
    const ssize_t size = ::readlink(path.c_str(), leadsTo.data(), leadsTo.size());
    if (size < 0) return path;
    leadsTo.resize(static_cast<std::size_t>(size));
    const auto slash = path.rfind('/');
    path = leadsTo.starts_with('/') || slash == std::string::npos ? leadsTo : path.substr(0, slash + 1) + leadsTo;
  }
  return path;
}

Target FindTarget(const std::string& path) {
  Target target;
  if (::stat(path.c_str(), &target.status) == 0) {
    if (S_ISDIR(target.status.st_mode)) ThrowCannotCreate(path, EISDIR);
    target.exists = true;
    target.path = path;
    struct stat link {};
    if (S_ISREG(target.status.st_mode) && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
      if (!real) ThrowCannotCreate(path, errno);
      target.path = real.get();
    }
    return target;
  }
  if (errno != ENOENT) ThrowCannotCreate(path, errno);
  target.path = EndOfDanglingLink(path);
  return target;
}

// Devices, FIFOs and sockets are written as they are: replacing /dev/null
// with a file would break the system, and a FIFO's reader waits on this one.
void WriteInPlace(const std::string& path, const std::function<void(TVrmlSink&)>& write) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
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

void ReplaceFile(const std::string& path, const Target& target, const std::function<void(TVrmlSink&)>& write,
                 Sync sync) {
  const auto slash = target.path.rfind('/');
  const std::string folderPath =
      slash == std::string::npos ? "." : slash == 0 ? "/" : target.path.substr(0, slash);
  const std::string name = slash == std::string::npos ? target.path : target.path.substr(slash + 1);

  FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

void Save(const std::string& path, const std::function<void(TVrmlSink&)>& write, Sync sync) {
  const Target target = FindTarget(path);
  if (target.exists && !S_ISREG(target.status.st_mode))
    WriteInPlace(path, write);
  else
    ReplaceFile(path, target, write, sync);
}

}  // namespace

void SaveFile(const std::string& path, const std::function<void(TVrmlSink&)>& write) {
  Save(path, write, Sync::ToDisk);
}

namespace detail {
void SaveFileWithoutSync(const std::string& path, const std::function<void(TVrmlSink&)>& write) {
  Save(path, write, Sync::No);
}
}  // namespace detail

}  // namespace KelVrmlA
