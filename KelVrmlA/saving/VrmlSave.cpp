#include "KelVrmlA/VrmlSave.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "saving/FileAttributes.h"
#include "saving/SaveFileWithoutSync.h"
#include "saving/SaveFiles.h"
#include "saving/SaveTarget.h"

namespace KelVrmlA {

namespace {

using detail::FileDescriptor;
using detail::FileSink;
using detail::SaveTarget;
using detail::StagedText;
using detail::ThrowCannotCreate;
using detail::ThrowCannotWrite;

enum class Sync { ToDisk, No };

// Opens what the target names for writing, and makes sure it is still the
// file that was checked.
FileDescriptor OpenTarget(const SaveTarget& target, int flags, const std::string& path) {
  // Only a link in /proc is followed here, and that by the kernel.
  const int noLink = target.throughProc ? 0 : O_NOFOLLOW;
  flags |= O_WRONLY | O_NOCTTY | O_CLOEXEC | noLink;
  FileDescriptor file(::openat(target.folder.Get(), target.name.c_str(), flags));
  if (!file.IsOpen()) ThrowCannotCreate(path, errno);
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) ThrowCannotWrite(path, errno);
  if (status.st_dev != target.status.st_dev || status.st_ino != target.status.st_ino) ThrowCannotCreate(path, EAGAIN);
  return file;
}

// Two saves that overwrite one file in place at once would leave it holding
// parts of both: each holds a write lock on the whole file (an open file
// description lock, released when the file is closed) while it writes, and
// the other waits for it. Where the file system has no such locks the file
// is written without.
void LockWhileRewriting(int file) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  while (::fcntl(file, F_OFD_SETLKW, &whole) != 0) {
    if (errno != EINTR) return;
  }
}

// Overwrites a regular file from its start with a complete text, once the
// disk has room for it, and cuts it to the new size.
void OverwriteInPlace(const std::string& path, const SaveTarget& target, const detail::NewText& text, Sync sync) {
  // O_NONBLOCK: a FIFO put in the file's place fails instead of waiting.
  const FileDescriptor file = OpenTarget(target, O_NONBLOCK, path);
  LockWhileRewriting(file.Get());
  // Another save may have changed the file while this one waited.
  struct stat now {};
  if (::fstat(file.Get(), &now) != 0) ThrowCannotWrite(path, errno);
  detail::ReserveSpace(file.Get(), 0, text.Size(), static_cast<std::uint64_t>(now.st_size), path);
  FileSink sink(file.Get(), path);
  text.CopyTo(sink);
  if (::ftruncate(file.Get(), static_cast<off_t>(text.Size())) != 0) ThrowCannotWrite(path, errno);
  if (sync == Sync::ToDisk && ::fsync(file.Get()) != 0) ThrowCannotWrite(path, errno);
}

// A regular file that cannot be replaced keeps its old text until the new
// one is complete and the disk has room for it.
void RewriteFile(const std::string& path, const SaveTarget& target, TVrmlWriteCallback write,
                 Sync sync) {
  StagedText text(target.name, path);
  write(text);
  OverwriteInPlace(path, target, text, sync);
}

// The new text goes into a new file beside the old one, which takes the old
// name only once it is complete and on disk, with the old file's owner, mode
// and extended attributes (`attributes`, for a file that exists). Where the
// new file cannot be given them, or the name is a mount point that no rename
// replaces, the complete new file's text is written over the old one in
// place instead.
void ReplaceFile(const std::string& path, const SaveTarget& target, const detail::FileAttributes* attributes,
                 TVrmlWriteCallback write, Sync sync) {
  // A folder the caller may write but not read can be neither synced nor
  // searched for what killed saves left.
  const FileDescriptor readable(::openat(target.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int folder = readable.IsOpen() ? readable.Get() : target.folder.Get();
  detail::RemoveLeftovers(folder, target.name);
  // Private while it is written; the old file's mode comes at the end.
  detail::TemporaryFile file(folder, target.name, target.exists ? 0600 : 0666, path);
  FileSink sink(file.Descriptor(), path);
  write(sink);
  auto inPlace = [&] {
    struct stat written {};
    if (::fstat(file.Descriptor(), &written) != 0) ThrowCannotWrite(path, errno);
    OverwriteInPlace(path, target, detail::FileText(file.Descriptor(), static_cast<std::uint64_t>(written.st_size), path),
                     sync);
  };
  if (target.exists) {
    file.TakeOwnerAndMode(target.status);
    if (attributes != nullptr && !attributes->ApplyTo(file.Descriptor())) return inPlace();
  }
  if (sync == Sync::ToDisk) file.SyncToDisk();
  if (!file.Replace(target.name)) return inPlace();
  // The rename itself is only durable once the folder is.
  if (sync == Sync::ToDisk && readable.IsOpen() && ::fsync(readable.Get()) != 0) ThrowCannotWrite(path, errno);
}

// A regular file this process has open (/dev/stdout redirected to a file):
// the complete text goes in at the descriptor's offset, after what the
// process wrote there already.
void WriteAtOffset(const std::string& path, const SaveTarget& target, TVrmlWriteCallback write) {
  StagedText text(target.name, path);
  write(text);
  const int file = target.ownDescriptor;
  struct stat status {};
  if (::fstat(file, &status) != 0) ThrowCannotWrite(path, errno);
  const int flags = ::fcntl(file, F_GETFL);
  const off_t offset = flags >= 0 && (flags & O_APPEND) ? status.st_size : ::lseek(file, 0, SEEK_CUR);
  if (offset < 0) ThrowCannotWrite(path, errno);
  detail::ReserveSpace(file, static_cast<std::uint64_t>(offset), text.Size(),
                       static_cast<std::uint64_t>(status.st_size), path);
  FileSink sink(file, path);
  text.CopyTo(sink);
}

// Opens the target at the first piece of text, so that a document refused
// before it is written never opens a device or wakes a FIFO's reader.
class OpenOnFirstWrite : public TVrmlSink {
 public:
  OpenOnFirstWrite(const SaveTarget& target, const std::string& path) : target_(target), path_(path) {}
  void Write(const char* data, std::size_t size) override {
    Open();
    FileSink(file_.Get(), path_).Write(data, size);
  }
  void Finish() {
    Open();
    if (const int error = file_.Close()) ThrowCannotWrite(path_, error);
  }

 private:
  void Open() {
    if (!file_.IsOpen()) file_ = OpenTarget(target_, 0, path_);
  }

  const SaveTarget& target_;
  const std::string& path_;
  FileDescriptor file_;
};

// A pipe or socket whose reader has gone raises SIGPIPE at the next write,
// which ends the process by default. While a save streams, the signal is
// blocked on this thread, so that the write fails with EPIPE (the library's
// file error) instead; the signal that write left pending is taken back
// before the thread's mask is restored.
class BrokenPipeAsError {
 public:
  BrokenPipeAsError() {
    ::sigemptyset(&pipe_);
    ::sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    pendingBefore_ = Pending();
  }
  ~BrokenPipeAsError() {
    if (!pendingBefore_ && Pending()) {
      const timespec now{};
      static_cast<void>(::sigtimedwait(&pipe_, nullptr, &now));
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  BrokenPipeAsError(const BrokenPipeAsError&) = delete;
  BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

 private:
  static bool Pending() {
    sigset_t pending;
    return ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGPIPE) == 1;
  }

  sigset_t pipe_{};
  sigset_t old_{};
  bool pendingBefore_ = false;
};

// Devices, FIFOs and sockets are written as they are: replacing /dev/null
// with a file would break the system, and a FIFO's reader waits on this one.
// A path to one of this process's own descriptors (/dev/stdout) is written
// through that descriptor, so that the text goes where the process's other
// output goes.
void Stream(const std::string& path, const SaveTarget& target, TVrmlWriteCallback write) {
  const BrokenPipeAsError brokenPipe;
  if (target.ownDescriptor >= 0) {
    FileSink sink(target.ownDescriptor, path);
    write(sink);
    return;
  }
  OpenOnFirstWrite sink(target, path);
  write(sink);
  sink.Finish();
}

void Save(const std::string& path, TVrmlWriteCallback write, Sync sync) {
  const SaveTarget target = detail::FindSaveTarget(path);
  switch (target.way) {
    case SaveTarget::Way::Replace: {
      if (!target.exists) return ReplaceFile(path, target, nullptr, write, sync);
      // Attributes that cannot be read cannot be kept by a new file.
      const std::optional<detail::FileAttributes> attributes =
          detail::FileAttributes::Read(target.folder.Get(), target.name, target.status);
      if (!attributes) return RewriteFile(path, target, write, sync);
      ReplaceFile(path, target, &*attributes, write, sync);
      break;
    }
    case SaveTarget::Way::Rewrite:
      RewriteFile(path, target, write, sync);
      break;
    case SaveTarget::Way::WriteAtOffset:
      WriteAtOffset(path, target, write);
      break;
    case SaveTarget::Way::Stream:
      Stream(path, target, write);
      break;
  }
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
