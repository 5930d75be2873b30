#include "saving/SaveFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "KelVrmlA/VrmlErrors.h"

namespace KelVrmlA::detail {

namespace {

std::atomic<bool> namedTemporariesOnly = false;

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kRandomLetters = 6;

// ".<name>.kv", or for a name too long to take that, its start and a hash of
// the whole: a temporary's name says which file it was for.
std::string TemporaryPrefix(const std::string& targetName) {
  constexpr std::size_t kRoom = NAME_MAX - kRandomLetters - 4;
  if (targetName.size() <= kRoom) return "." + targetName + ".kv";
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (const unsigned char c : targetName) hash = (hash ^ c) * 1099511628211u;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "." + targetName.substr(0, kRoom - 17) + "~" + hex + ".kv";
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  return name.size() == prefix.size() + kRandomLetters && name.starts_with(prefix) &&
         name.find_first_not_of(kLetters, prefix.size()) == std::string_view::npos;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `folder` is the file open as `file`.
bool NameHolds(int folder, const std::string& name, int file) {
  struct stat named {}, open {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(file, &open) == 0 &&
         SameFile(named, open);
}

}  // namespace

void ThrowCannotCreate(const std::string& path, int error) {
  throw SystemFileError("Cannot create file " + path + ": " + std::strerror(error), error);
}

void ThrowCannotWrite(const std::string& path, int error) {
  throw SystemFileError("Cannot write file " + path + ": " + std::strerror(error), error);
}

FileDescriptor::~FileDescriptor() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

// EINTR still closes on Linux, and a retry could close someone else's
// descriptor.
int FileDescriptor::Close() {
  const int result = ::close(std::exchange(descriptor_, -1));
  return result == 0 || errno == EINTR ? 0 : errno;
}

void FileSink::Write(const char* data, std::size_t size) {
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

void UseNamedTemporariesOnly(bool namedOnly) { namedTemporariesOnly = namedOnly; }

TemporaryFile::TemporaryFile(int folder, const std::string& targetName, mode_t mode, const std::string& path)
    : folder_(folder), prefix_(TemporaryPrefix(targetName)), path_(path), random_(std::random_device{}()) {
  if (!namedTemporariesOnly) {
    file_ = FileDescriptor(::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (file_.IsOpen()) {
      ::flock(file_.Get(), LOCK_EX);
      return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) ThrowCannotCreate(path_, errno);
  }
  // Taken for a leftover again and again only if something is badly wrong.
  for (int attempt = 0; !CreateNamed(mode); ++attempt)
    if (attempt == 100) ThrowCannotCreate(path_, EAGAIN);
}

TemporaryFile::~TemporaryFile() {
  if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
}

std::string TemporaryFile::RandomName() {
  std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
  std::string name = prefix_;
  for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[letter(random_)];
  return name;
}

// False when another save took the new file for a leftover before it was
// locked; it has lost its name then, and the caller tries again.
bool TemporaryFile::CreateNamed(mode_t mode) {
  std::string name;
  do {
    name = RandomName();
    file_ = FileDescriptor(::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  } while (!file_.IsOpen() && errno == EEXIST);
  if (!file_.IsOpen()) ThrowCannotCreate(path_, errno);
  // Where the file system has no locks, none are taken, here or by
  // RemoveLeftovers, which then removes nothing.
  if (::flock(file_.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  if (!NameHolds(folder_, name, file_.Get())) return false;
  name_ = std::move(name);
  return true;
}

// Owner first: changing it clears the set-user-ID bit that chmod then sets.
// Where the owner cannot be kept, the group still can be by a member of it,
// so that the file's other users keep their access.
void TemporaryFile::TakeOwnerAndMode(const struct stat& old) {
  if (::fchown(file_.Get(), old.st_uid, old.st_gid) != 0) {
    if (errno != EPERM) ThrowCannotCreate(path_, errno);
    if (::fchown(file_.Get(), static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
      ThrowCannotCreate(path_, errno);
  }
  if (::fchmod(file_.Get(), old.st_mode & 07777) != 0) ThrowCannotCreate(path_, errno);
}

void TemporaryFile::SyncToDisk() {
  if (::fsync(file_.Get()) != 0) ThrowCannotWrite(path_, errno);
}

// The copy of the descriptor keeps the lock until the rename is done, while
// the close that reports a failed write comes before it.
bool TemporaryFile::Replace(const std::string& name) {
  if (name_.empty()) GiveName();
  FileDescriptor locked(::fcntl(file_.Get(), F_DUPFD_CLOEXEC, 0));
  if (!locked.IsOpen()) ThrowCannotWrite(path_, errno);
  if (const int error = file_.Close()) ThrowCannotWrite(path_, error);
  if (::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) {
    if (errno != EBUSY) ThrowCannotCreate(path_, errno);
    file_ = std::move(locked);
    return false;
  }
  name_.clear();
  return true;
}

void TemporaryFile::DropName() {
  if (!name_.empty() && ::unlinkat(folder_, name_.c_str(), 0) != 0) ThrowCannotCreate(path_, errno);
  name_.clear();
}

// Links the unnamed file into the folder: through /proc, which any process
// may do, or by descriptor, which needs CAP_DAC_READ_SEARCH.
void TemporaryFile::GiveName() {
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

void RemoveLeftovers(int folder, const std::string& targetName) {
  const std::string prefix = TemporaryPrefix(targetName);
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;  // a folder that cannot be read keeps them
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(entries))
    if (IsTemporaryName(entry->d_name, prefix)) candidates.emplace_back(entry->d_name);
  ::closedir(entries);

  for (const std::string& name : candidates) {
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const FileDescriptor file(::openat(folder, name.c_str(), flags));
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) continue;
    // A live save holds its lock; a killed one's went with it.
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 || !NameHolds(folder, name, file.Get())) continue;
    ::unlinkat(folder, name.c_str(), 0);
  }
}

StagedText::StagedText(const std::string& targetName, const std::string& path)
    : targetName_(targetName), path_(path) {}

StagedText::~StagedText() = default;

void StagedText::Write(const char* data, std::size_t size) {
  if (!spilled_ && memory_.size() + size > kStagedInMemory) Spill();
  if (spilled_)
    WriteSpilled(data, size);
  else
    memory_.append(data, size);
  size_ += size;
}

// A problem of the temporary folder is told as one: the target itself may be
// fine.
void StagedText::Spill() {
  const char* variable = std::getenv("TMPDIR");
  const bool named = variable != nullptr && *variable != '\0';
  const std::string folderPath = named ? variable : "/tmp";
  temporaryFolder_ = named ? "$TMPDIR (" + folderPath + ")" : folderPath;
  try {
    const FileDescriptor folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) ThrowCannotCreate(path_, errno);
    RemoveLeftovers(folder.Get(), targetName_);
    spilled_ = std::make_unique<TemporaryFile>(folder.Get(), targetName_, 0600, path_);
    spilled_->DropName();
  } catch (const SystemFileError& e) {
    ThrowForTemporary("create", e.Error());
  }
  WriteSpilled(memory_.data(), memory_.size());
  std::string().swap(memory_);
}

void StagedText::WriteSpilled(const char* data, std::size_t size) {
  try {
    FileSink(spilled_->Descriptor(), path_).Write(data, size);
  } catch (const SystemFileError& e) {
    ThrowForTemporary("write", e.Error());
  }
}

void StagedText::ThrowForTemporary(const char* verb, int error) const {
  throw EFileError(std::string("Cannot ") + verb + " a temporary file in " + temporaryFolder_ + " for " + path_ +
                   ": " + std::strerror(error));
}

void FileText::CopyTo(TVrmlSink& out) const {
  std::string buffer(1 << 20, '\0');
  for (std::uint64_t at = 0; at < size_;) {
    const ssize_t got = ::pread(file_, buffer.data(), buffer.size(), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ThrowCannotWrite(path_, got < 0 ? errno : EIO);
    out.Write(buffer.data(), static_cast<std::size_t>(got));
    at += static_cast<std::uint64_t>(got);
  }
}

void StagedText::CopyTo(TVrmlSink& out) const {
  if (!spilled_) {
    out.Write(memory_.data(), memory_.size());
    return;
  }
  FileText(spilled_->Descriptor(), size_, path_).CopyTo(out);
}

void ReserveSpace(int file, std::uint64_t offset, std::uint64_t length, std::uint64_t oldSize,
                  const std::string& path) {
  if (length == 0) return;
  if (::fallocate(file, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length)) == 0) return;
  if (errno != EOPNOTSUPP) ThrowCannotWrite(path, errno);
  // Where the file system cannot reserve, the file grows to the new end, with
  // the old bytes as they are, and is cut back if it cannot.
  const std::uint64_t end = offset + length;
  if (end <= oldSize) return;
  if (const int error = ::posix_fallocate(file, static_cast<off_t>(oldSize), static_cast<off_t>(end - oldSize))) {
    static_cast<void>(::ftruncate(file, static_cast<off_t>(oldSize)));
    ThrowCannotWrite(path, error);
  }
}

}  // namespace KelVrmlA::detail
