#include "KelVrmlA/VrmlSink.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "KelVrmlA/VrmlErrors.h"

namespace KelVrmlA {

namespace {

// The system's reason where the stream's last operation left one.
[[noreturn]] void StreamFailed() {
  const int error = errno;
  throw EKelVrmlError(std::string("Cannot write to the stream: ") +
                      (error != 0 ? std::strerror(error) : "the stream failed"));
}

}  // namespace

void TVrmlStreamSink::Write(const char* data, std::size_t size) {
  errno = 0;
  try {
    if (stream_.write(data, static_cast<std::streamsize>(size))) return;
  } catch (const std::ios_base::failure&) {
    // A stream with exceptions() set: the library's error all the same.
  }
  StreamFailed();
}

void TVrmlStreamSink::Flush() {
  errno = 0;
  try {
    if (stream_.flush()) return;
  } catch (const std::ios_base::failure&) {
  }
  StreamFailed();
}

}  // namespace KelVrmlA
