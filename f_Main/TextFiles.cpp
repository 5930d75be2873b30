#include "f_Main/TextFiles.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

EFOpenError::EFOpenError(const std::string& path) : std::runtime_error("Cannot open file " + path) {}

EFCreateError::EFCreateError(const std::string& path) : std::runtime_error("Cannot create file " + path) {}

std::string ReadFileBytes(const std::string& path)
{
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) throw EFOpenError(path);
  std::string bytes;
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, count);
  // A folder opens fine and fails on the first read.
  if (std::ferror(file.get())) throw EFOpenError(path);
  return bytes;
}

void WriteFileBytes(const std::string& path, std::string_view bytes)
{
  std::FILE* raw = std::fopen(path.c_str(), "wb");
  if (!raw) throw EFCreateError(path);
  FilePtr file(raw);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size();
  // Closing flushes; a full disk may only show up here.
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) throw EFCreateError(path);
}

std::string WithCrLf(std::string_view text)
{
  std::string result;
  result.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result += "\r\n";
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}
