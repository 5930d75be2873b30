#include "f_Main/TextFiles.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlSave.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The library says "Cannot create file <path>: <reason>" (or "Cannot write
// file ..."); the reason is what follows the path.
std::string ReasonIn(const std::string& message, const std::string& path)
{
  const std::string lead = path + ": ";
  const auto at = message.find(lead);
  return at == std::string::npos ? message : message.substr(at + lead.size());
}

}  // namespace

EFOpenError::EFOpenError(const std::string& path) : std::runtime_error("Cannot open file " + path) {}

EFCreateError::EFCreateError(const std::string& path, std::string reason)
    : std::runtime_error("Cannot create file " + path), reason_(std::move(reason))
{
}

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
