/*
 * Carries extended attributes from the file being replaced to its replacement. Read opens the old
 * file by name, checks that it is still the one the caller examined, and copies names and values
 * into memory through AttributeReader. ApplyTo later writes that copy to the new file's
 * descriptor. One attribute that cannot be read or set fails the whole step, so a partial set is
 * not reported as success.
 */
#include "saving/FileAttributes.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "saving/SaveFiles.h"

namespace KelVrmlA::detail {

namespace {

constexpr std::string_view kAcl = "system.posix_acl_access";

// Reads through a descriptor, or through its name in /proc where the file is
// open only as a path (a file the process may write but not read).
class AttributeReader {
 public:
  explicit AttributeReader(int file, bool pathOnly)
      : file_(file), procPath_(pathOnly ? "/proc/self/fd/" + std::to_string(file) : std::string()) {}

  // The names, or nullopt; empty where the file system keeps none.
  std::optional<std::string> Names() const {
    for (;;) {
      const ssize_t size = List(nullptr, 0);
      if (size < 0) return errno == ENOTSUP ? std::optional<std::string>(std::string()) : std::nullopt;
      std::string names(static_cast<std::size_t>(size), '\0');
      const ssize_t got = List(names.data(), names.size());
      if (got >= 0) {
        names.resize(static_cast<std::size_t>(got));
        return names;
      }
      if (errno != ERANGE) return std::nullopt;  // ERANGE: one was added meanwhile
    }
  }

  std::optional<std::string> Value(const char* name) const {
    for (;;) {
      const ssize_t size = Get(name, nullptr, 0);
      // errno is left as the call set it: Read tells a vanished attribute from an unreadable one
      // by it.
      if (size < 0) return std::nullopt;
      std::string value(static_cast<std::size_t>(size), '\0');
      const ssize_t got = Get(name, value.data(), value.size());
      if (got >= 0) {
        // The value may have shrunk since its size was asked for, so only the bytes read are kept.
        value.resize(static_cast<std::size_t>(got));
        return value;
      }
      if (errno != ERANGE) return std::nullopt;
    }
  }

 private:
  ssize_t List(char* names, std::size_t size) const {
    return procPath_.empty() ? ::flistxattr(file_, names, size) : ::listxattr(procPath_.c_str(), names, size);
  }
  ssize_t Get(const char* name, char* value, std::size_t size) const {
    return procPath_.empty() ? ::fgetxattr(file_, name, value, size)
                             : ::getxattr(procPath_.c_str(), name, value, size);
  }

  int file_;
  std::string procPath_;
};

bool SameFile(int file, const struct stat& status) {
  struct stat now {};
  return ::fstat(file, &now) == 0 && now.st_dev == status.st_dev && now.st_ino == status.st_ino;
}

}  // namespace

std::optional<FileAttributes> FileAttributes::Read(int folder, const std::string& name,
                                                   const struct stat& status) {
  // O_NONBLOCK keeps the open from waiting if the name now holds a FIFO.
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool pathOnly = false;
  FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | flags));
  if (!file.IsOpen()) {
    // O_PATH needs no read permission on the file, but fgetxattr and flistxattr refuse such a
    // descriptor, hence the reader's /proc path.
    file = FileDescriptor(::openat(folder, name.c_str(), O_PATH | flags));
    pathOnly = true;
  }
  // The name may have come to hold another file since `status` was taken.
  if (!file.IsOpen() || !SameFile(file.Get(), status)) return std::nullopt;
  const AttributeReader reader(file.Get(), pathOnly);
  const std::optional<std::string> names = reader.Names();
  if (!names) return std::nullopt;

  FileAttributes attributes;
  // The names lie end to end, each closed by a NUL: in "user.a\0user.b\0" `at` goes 0, 7, 14 and
  // stops at the size, 14.
  for (std::size_t at = 0; at < names->size();) {
    const std::string attribute = names->c_str() + at;
    at += attribute.size() + 1;
    if (attribute.starts_with("security.")) continue;
    std::optional<std::string> value = reader.Value(attribute.c_str());
    if (!value) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return std::nullopt;
    }
    if (attribute == kAcl) attributes.hasAcl_ = true;
    attributes.attributes_.emplace_back(attribute, std::move(*value));
  }
  return attributes;
}

// After the mode: an access ACL sets the group bits of the mode to its mask.
bool FileAttributes::ApplyTo(int file) const {
  // ENODATA and ENOTSUP both mean there is no ACL to take away. An old ACL needs no removal first,
  // since fsetxattr with flags 0 creates or replaces.
  if (!hasAcl_ && ::fremovexattr(file, kAcl.data()) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
  for (const auto& [name, value] : attributes_)
    if (::fsetxattr(file, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  return true;
}

}  // namespace KelVrmlA::detail
