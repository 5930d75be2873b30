#include "html/TextureImages.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/UrlFiles.h"

namespace KelVrmlA {

namespace {

// The image type a browser shows, from the file's first bytes.
std::string_view ImageType(const std::vector<unsigned char>& bytes) {
  auto starts = [&bytes](std::size_t at, std::string_view magic) {
    return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
  };
  if (starts(0, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts(0, "GIF87a") || starts(0, "GIF89a")) return "image/gif";
  if (starts(0, "\xff\xd8\xff")) return "image/jpeg";
  if (starts(0, "RIFF") && starts(8, "WEBP")) return "image/webp";
  return {};
}

}  // namespace

std::optional<TextureImage> ReadTextureImage(std::string_view url, const std::string& folder) {
  const std::string path = LocalFileOfUrl(url, folder);
  if (path.empty()) return std::nullopt;
  // Only a regular file: a FIFO or device could keep the write waiting.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  TextureImage image;
  image.Bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  image.Type = ImageType(image.Bytes);
  if (image.Type.empty()) return std::nullopt;
  return image;
}

}  // namespace KelVrmlA
