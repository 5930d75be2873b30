#pragma once
// Whole-file reads and writes of the window, as bytes, and the file errors
// that the application's error handling shows.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace KelVrmlA {
class TVrmlSink;
}

// "Cannot open file <path>"
class EFOpenError : public std::runtime_error {
 public:
  explicit EFOpenError(const std::string& path);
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

// The file's bytes, unchanged. Throws EFOpenError.
std::string ReadFileBytes(const std::string& path);

// Creates or replaces the file with exactly these bytes, through the
// library's saving path: a failed write leaves the old file as it was.
// Throws EFCreateError.
void SaveFileBytes(const std::string& path, std::string_view bytes);

// The same saving path for whatever write hands the sink. Throws
// EFCreateError for the library's file errors; anything else write throws
// reaches the caller as it was.
void SaveFileThrough(const std::string& path, const std::function<void(KelVrmlA::TVrmlSink&)>& write);
