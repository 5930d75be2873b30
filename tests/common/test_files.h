#pragma once
// Files for tests: reading and writing whole files, and a scratch folder of
// one's own under the temporary directory.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_files {

// The file's bytes; "<cannot read PATH>" when it cannot be read, so that a
// failed comparison says why.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<cannot read " + path + ">";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Creates or replaces the file with exactly these bytes.
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A fresh folder, kelvrml-<name>-XXXXXX under the temporary directory,
// removed with everything in it when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name = "test") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("kelvrml-" + name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    path_ = pattern + "/";
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // With a trailing "/".
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }
  // Writes a file here and returns its path.
  std::string Write(const std::string& name, std::string_view bytes) const {
    WriteFile(path_ + name, bytes);
    return path_ + name;
  }

 private:
  std::string path_;
};

}  // namespace test_files
