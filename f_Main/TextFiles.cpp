/*
 * Reads and writes whole files as bytes and turns failures into two exception types that keep the
 * cause apart from the headline. Reading uses the system calls directly, with an owner that closes
 * the descriptor however reading ends. Writing goes through the library, whose file error is
 * caught and cut down to its reason; SaveFileBytes is the case of a single block.
 */
#include "f_Main/TextFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlSave.h"

namespace {

// Owns an open file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() { ::close(descriptor_); }
  // Two owners would close the same number twice, and the second close could hit a file opened
  // since.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

// The library says "Cannot create file <path>: <reason>" (or "Cannot write
// file ..."); the reason is what follows the path.
std::string ReasonIn(const std::string& message, const std::string& path)
{
  // For the path "/a.wrl" and the message "Cannot create file /a.wrl: Disk full" the result is
  // "Disk full"; a message without the path is returned whole.
  const std::string lead = path + ": ";
  const auto at = message.find(lead);
  return at == std::string::npos ? message : message.substr(at + lead.size());
}

}  // namespace

EFOpenError::EFOpenError(const std::string& path, std::string reason)
    : std::runtime_error("Cannot open file " + path), reason_(std::move(reason))
{
}

EFCreateError::EFCreateError(const std::string& path, std::string reason)
    : std::runtime_error("Cannot create file " + path), reason_(std::move(reason))
{
}

std::string ReadFileBytes(const std::string& path)
{
  // Not waiting for a writer: a FIFO opens at once and is refused below.
  const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) throw EFOpenError(path, std::strerror(errno));
  const Descriptor file(opened);
  struct stat status {};
  // Asked of the open descriptor and not of the path, so the file checked is the file read.
  if (::fstat(file.Get(), &status) != 0) throw EFOpenError(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) throw EFOpenError(path, "Not a regular file");
  const std::string tooLarge = "Larger than " + std::to_string(LargestReadFile >> 20) + " MiB";
  if (static_cast<std::uint64_t>(status.st_size) > LargestReadFile) throw EFOpenError(path, tooLarge);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    // A signal broke off the read before any byte came, so it is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw EFOpenError(path, std::strerror(errno));
    // The end is found by reading, not from the size that fstat gave, as the file may have changed
    // since.
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // A file that grew while it was read.
    if (bytes.size() > LargestReadFile) throw EFOpenError(path, tooLarge);
  }
}

void SaveFileBytes(const std::string& path, std::string_view bytes)
{
  SaveFileThrough(path, [bytes](KelVrmlA::TVrmlSink& sink) { sink.Write(bytes.data(), bytes.size()); });
}

void SaveFileThrough(const std::string& path, const std::function<void(KelVrmlA::TVrmlSink&)>& write)
{
  try {
    KelVrmlA::SaveFile(path, write);
  } catch (const KelVrmlA::EFileError& error) {
    throw EFCreateError(path, ReasonIn(error.what(), path));
  }
}
