#pragma once
// Whole-file reads and writes of the window, as bytes, and the file errors
// that the application's error handling shows.

#include <stdexcept>
#include <string>
#include <string_view>

// "Cannot open file <path>"
class EFOpenError : public std::runtime_error {
 public:
  explicit EFOpenError(const std::string& path);
};

// "Cannot create file <path>"
class EFCreateError : public std::runtime_error {
 public:
  explicit EFCreateError(const std::string& path);
};

// The file's bytes, unchanged. Throws EFOpenError.
std::string ReadFileBytes(const std::string& path);

// Creates or replaces the file with exactly these bytes. Throws EFCreateError,
// also when the bytes cannot all be written.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// Every lone CR and every lone LF becomes CR LF; all other bytes stay as they are.
std::string WithCrLf(std::string_view text);
