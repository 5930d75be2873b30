#pragma once
// The two image codecs the writer needs for a GIF texture: the first frame
// of a GIF decoded, and RGB or RGBA pixels encoded as PNG.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KelVrmlA::gltf {

struct Pixels {
  std::uint32_t width = 0, height = 0;
  // 3 or 4 bytes a pixel, rows from the top.
  int channels = 3;
  std::vector<std::uint8_t> data;
};

// The first image of a GIF file. Throws EKelVrmlError with what is wrong.
Pixels DecodeGif(std::string_view file);

// Whether EncodePng can work: it needs zlib.
bool CanEncodePng();
// A PNG file of the pixels; throws EKelVrmlError where zlib is missing.
std::string EncodePng(const Pixels& pixels);

}  // namespace KelVrmlA::gltf
