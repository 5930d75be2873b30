#pragma once
// Whole-file reads and writes of the window, as bytes, and the file errors
// that the application's error handling shows.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace KelVrmlA {
class TVrmlSink;
}

// "Cannot open file <path>", with the reason kept apart for the message
// box's detail.
class EFOpenError : public std::runtime_error {
 public:
  explicit EFOpenError(const std::string& path, std::string reason = {});
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// "Cannot create file <path>", with the system's reason kept apart for the
// message box's detail.
class EFCreateError : public std::runtime_error {
 public:
  EFCreateError(const std::string& path, std::string reason);
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// Side files are short texts; a larger file is refused rather than read.
constexpr std::size_t LargestReadFile = 4 << 20;

// The file's bytes, unchanged. Throws EFOpenError for a file that cannot be
// opened or read, is not a regular file, or holds more than LargestReadFile
// bytes.
std::string ReadFileBytes(const std::string& path);

// Creates or replaces the file with exactly these bytes, through the
// library's saving path: a failed write leaves the old file as it was.
// Throws EFCreateError.
void SaveFileBytes(const std::string& path, std::string_view bytes);

// The same saving path for whatever write hands the sink. Throws
// EFCreateError for the library's file errors; anything else write throws
// reaches the caller as it was.
void SaveFileThrough(const std::string& path, const std::function<void(KelVrmlA::TVrmlSink&)>& write);
