#pragma once
// The image a texture's url names, read so that a page can hold it. Only
// files are read, and only images a browser shows: a url on the web, a
// missing file or one that is no image gives nothing, and the page leaves
// that texture out rather than fetch it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelVrmlA {

struct TextureImage {
  // "image/png", "image/gif", "image/jpeg" or "image/webp".
  std::string_view Type;
  std::vector<unsigned char> Bytes;
};

// `folder`: where a relative url is looked up; empty for the current folder.
std::optional<TextureImage> ReadTextureImage(std::string_view url, const std::string& folder);

}  // namespace KelVrmlA
