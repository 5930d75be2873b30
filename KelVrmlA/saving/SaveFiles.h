#pragma once
// Private to the library: the files a save writes through, its temporaries,
// and the new text held back until it is complete.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlSink.h"

namespace KelVrmlA::detail {

// What the two below throw: the library's file error, with the system's
// error number kept for a caller that names another file instead.
class SystemFileError : public EFileError {
 public:
  SystemFileError(const std::string& message, int error) : EFileError(message), error_(error) {}
  int Error() const { return error_; }

 private:
  int error_;
};

[[noreturn]] void ThrowCannotCreate(const std::string& path, int error);
[[noreturn]] void ThrowCannotWrite(const std::string& path, int error);

// Owns one open file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }

  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }
  // Closes now; returns the error of a failed close, or 0.
  int Close();

 private:
  int descriptor_;
};

// Streams into an open file at its offset; the first failed write stops the
// save. Messages name `path`.
class FileSink : public TVrmlSink {
 public:
  FileSink(int file, const std::string& path) : file_(file), path_(path) {}
  void Write(const char* data, std::size_t size) override;

 private:
  int file_;
  const std::string& path_;
};

// A temporary file in `folder` for the file `targetName` there: unnamed where
// the file system allows it (O_TMPFILE), so that a killed save leaves nothing;
// otherwise named ".<targetName>.kvXXXXXX" (a shortened name and a hash of it
// when that is too long) and removed again on every way out but a kill. While
// it is open it holds a lock, by which RemoveLeftovers tells it from one that
// a killed save left.
class TemporaryFile {
 public:
  // mode: the permission bits it is made with, less the umask.
  TemporaryFile(int folder, const std::string& targetName, mode_t mode, const std::string& path);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Descriptor() const { return file_.Get(); }

  // The old file's permission bits, its owner and group where the process may
  // set them, else its group alone where the process may set that.
  void TakeOwnerAndMode(const struct stat& old);
  void SyncToDisk();
  // Gives the file a name if it has none yet, closes it and renames it over
  // `name` in the folder. False, with the file still open, when `name` is a
  // mount point (a file bind-mounted there), which no rename replaces.
  bool Replace(const std::string& name);
  // Takes the file's name away at once: it lives on only while open.
  void DropName();

 private:
  std::string RandomName();
  bool CreateNamed(mode_t mode);
  void GiveName();

  int folder_;
  std::string prefix_;  // of the names it may take
  const std::string& path_;
  std::mt19937 random_;
  FileDescriptor file_;
  std::string name_;  // empty while the file has no name of its own
};

// Removes the temporaries that saves of `targetName` into `folder` were
// killed with: the names TemporaryFile gives, holding a regular file of the
// caller's that no live save has locked.
void RemoveLeftovers(int folder, const std::string& targetName);

// A complete new text, handed on in pieces.
class NewText {
 public:
  virtual ~NewText() = default;
  virtual std::uint64_t Size() const = 0;
  virtual void CopyTo(TVrmlSink& out) const = 0;
};

// The text of an open file, from its start; read errors name `path`.
class FileText final : public NewText {
 public:
  FileText(int file, std::uint64_t size, const std::string& path) : file_(file), size_(size), path_(path) {}
  std::uint64_t Size() const override { return size_; }
  void CopyTo(TVrmlSink& out) const override;

 private:
  int file_;
  std::uint64_t size_;
  const std::string& path_;
};

// The whole new text, kept until it is complete: in memory up to
// kStagedInMemory bytes, beyond that in a temporary file in $TMPDIR (or /tmp)
// that has no name. Failures there name that folder: "Cannot create a
// temporary file in $TMPDIR (/srv/tmp) for <path>: Permission denied".
class StagedText final : public TVrmlSink, public NewText {
 public:
  static constexpr std::size_t kStagedInMemory = 8 << 20;

  StagedText(const std::string& targetName, const std::string& path);
  ~StagedText() override;
  void Write(const char* data, std::size_t size) override;

  std::uint64_t Size() const override { return size_; }
  void CopyTo(TVrmlSink& out) const override;

 private:
  void Spill();
  void WriteSpilled(const char* data, std::size_t size);
  [[noreturn]] void ThrowForTemporary(const char* verb, int error) const;

  std::string targetName_;
  std::string temporaryFolder_;  // as messages name it
  const std::string& path_;
  std::string memory_;
  std::unique_ptr<TemporaryFile> spilled_;
  std::uint64_t size_ = 0;
};

// Makes room for `length` bytes at `offset` in an open regular file of
// `oldSize` bytes before anything in it is overwritten, so that a full disk
// fails the save while the old content is still whole.
void ReserveSpace(int file, std::uint64_t offset, std::uint64_t length, std::uint64_t oldSize,
                  const std::string& path);

// For tests: every temporary made afterwards is a named one, as on a file
// system that refuses O_TMPFILE.
void UseNamedTemporariesOnly(bool namedOnly);

}  // namespace KelVrmlA::detail
