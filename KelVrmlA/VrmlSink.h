#pragma once
// Where written text goes: a file, a string, a stream, a pipe, a compressor.

#include <cstddef>
#include <ostream>
#include <string>

namespace KelVrmlA {

// Receives text in pieces, in order. A writer hands over a piece whenever its
// own buffer fills, so a sink never sees the whole document at once. Write
// may throw to stop the writing at once; the exception reaches the caller.
class TVrmlSink {
 public:
  virtual ~TVrmlSink() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
};

// Appends everything to a string.
class TVrmlStringSink : public TVrmlSink {
 public:
  explicit TVrmlStringSink(std::string& text) : text_(text) {}
  void Write(const char* data, std::size_t size) override { text_.append(data, size); }

 private:
  std::string& text_;
};

// Writes to a standard stream; a stream that goes bad stops the writing with
// EKelVrmlError.
class TVrmlStreamSink : public TVrmlSink {
 public:
  explicit TVrmlStreamSink(std::ostream& stream) : stream_(stream) {}
  void Write(const char* data, std::size_t size) override;

 private:
  std::ostream& stream_;
};

}  // namespace KelVrmlA
