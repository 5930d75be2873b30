#include "KelVrmlA/VrmlSave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "KelVrmlA/VrmlErrors.h"

namespace KelVrmlA {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Streams into an open file; the first failed write stops the save.
class FileSink : public TVrmlSink {
 public:
  FileSink(std::FILE* file, const std::string& path) : file_(file), path_(path) {}
  void Write(const char* data, std::size_t size) override {
    if (size != 0 && std::fwrite(data, 1, size, file_) != size)
      throw EFileError("Cannot write file " + path_ + ": " + Reason(errno));
  }

 private:
  std::FILE* file_;
  const std::string& path_;
};

std::string TemporaryNameBeside(const std::string& path) {
  std::random_device random;
  const auto suffix = std::uniform_int_distribution<unsigned long>(0, 0xffffffffUL)(random);
  char text[32];
  std::snprintf(text, sizeof text, ".%08lx.tmp", suffix);
  return path + text;
}

}  // namespace

void SaveFile(const std::string& path, const std::function<void(TVrmlSink&)>& write) {
  const std::string temporary = TemporaryNameBeside(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (file == nullptr) throw EFileError("Cannot create file " + path + ": " + Reason(errno));
  FileSink sink(file, path);
  try {
    write(sink);
    if (std::fflush(file) != 0) throw EFileError("Cannot write file " + path + ": " + Reason(errno));
  } catch (...) {
    std::fclose(file);
    std::remove(temporary.c_str());
    throw;
  }
  if (std::fclose(file) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    throw EFileError("Cannot write file " + path + ": " + Reason(error));
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw EFileError("Cannot create file " + path + ": " + error.message());
  }
}

}  // namespace KelVrmlA
