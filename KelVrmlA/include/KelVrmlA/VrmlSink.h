#pragma once
// Where written text goes: a file, a string, a stream, a pipe, a compressor.

#include <cstddef>
#include <memory>
#include <iosfwd>
#include <string>

namespace KelVrmlA {

// Receives text in pieces of at most kMaxPiece bytes, in order. A writer
// hands over a piece whenever its own buffer fills, so a sink never sees the
// whole document at once. Write may throw to stop the writing at once; the
// exception reaches the caller.
class TVrmlSink {
 public:
  virtual ~TVrmlSink() = default;
  virtual void Write(const char* data, std::size_t size) = 0;

  static constexpr std::size_t kMaxPiece = 64 * 1024;
};

// Appends everything to a string.
class TVrmlStringSink : public TVrmlSink {
 public:
  explicit TVrmlStringSink(std::string& text) : text_(text) {}
  void Write(const char* data, std::size_t size) override { text_.append(data, size); }

 private:
  std::string& text_;
};

// Writes to a standard stream; a stream that fails (or throws, with
// exceptions() set) stops the writing with EKelVrmlError.
class TVrmlStreamSink : public TVrmlSink {
 public:
  explicit TVrmlStreamSink(std::ostream& stream) : stream_(stream) {}
  void Write(const char* data, std::size_t size) override;
  // Flushes the stream; a failure throws EKelVrmlError with the reason.
  void Flush();

 private:
  std::ostream& stream_;
};

// Compresses what it is handed into the gzip format and hands that on to the
// next sink. Finish ends the stream; without it the output is cut short.
// A Write after Finish throws EKelVrmlError.
// Where the library was built without zlib, making one throws EKelVrmlError.
class TVrmlGzipSink : public TVrmlSink {
 public:
  // level: 1 (fastest) to 9 (smallest); outside counts as the bound.
  // secondThread: levels 2 to 9 compress every other 4 MiB chunk of the
  // text on a second thread, where the process may run on more than one
  // processor; the bytes are the same as on one thread.
  explicit TVrmlGzipSink(TVrmlSink& next, int level = 6, bool secondThread = false);
  ~TVrmlGzipSink() override;
  void Write(const char* data, std::size_t size) override;
  void Finish();

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  TVrmlSink& next_;
};

}  // namespace KelVrmlA
