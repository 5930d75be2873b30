// PNG: one IDAT of zlib-compressed rows, the first unfiltered, the others
// filtered "Up" (the difference to the row above), which suits pictures.

#include "KelVrmlA/VrmlErrors.h"
#include "gltf/ImageCodecs.h"

#if KELVRML_WITH_ZLIB
#include <zlib.h>
#endif

namespace KelVrmlA::gltf {

#if KELVRML_WITH_ZLIB

namespace {

// Highest byte first, as PNG wants its integers: 258 becomes 0, 0, 1, 2.
void AppendU32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

// The length counts the data alone, while the checksum covers type and data; `start` therefore
// marks the place just after the length.
void AppendChunk(std::string& out, const char* type, const std::string& data) {
  AppendU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  AppendU32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

}  // namespace

bool CanEncodePng() { return true; }

// Expects the rows packed without padding, 3 or 4 bytes a pixel; a channel count other than 4 is
// declared as RGB.
std::string EncodePng(const Pixels& pixels) {
  const std::size_t rowBytes = std::size_t{pixels.width} * static_cast<std::size_t>(pixels.channels);
  std::string rows;
  // One byte more a row, for the filter type in front of it.
  rows.reserve((rowBytes + 1) * pixels.height);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    const std::uint8_t* row = &pixels.data[y * rowBytes];
    rows += static_cast<char>(y == 0 ? 0 : 2);  // Up: the difference to the row above
    // The difference wraps modulo 256, and a reader's addition wraps back: 10 below 250 is stored
    // as 16, and 250 + 16 gives 10 again.
    for (std::size_t i = 0; i < rowBytes; ++i)
      rows += static_cast<char>(y == 0 ? row[i] : static_cast<std::uint8_t>(row[i] - row[i - rowBytes]));
  }
  // In and out: the room available before compress2, the bytes used after it, to which the buffer
  // is then cut.
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), 9) != Z_OK)
    throw EKelVrmlError("Cannot compress a PNG image");
  packed.resize(packedSize);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  AppendU32(header, pixels.width);
  AppendU32(header, pixels.height);
  header += '\x08';                                            // bits a channel
  header += static_cast<char>(pixels.channels == 4 ? 6 : 2);  // RGBA or RGB
  header.append(3, '\0');                                      // deflate, adaptive filters, no interlace
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

#else

// Ask this before EncodePng, which throws in a build without zlib.
bool CanEncodePng() { return false; }

std::string EncodePng(const Pixels&) { throw EKelVrmlError("Cannot write a PNG image: built without zlib"); }

#endif

}  // namespace KelVrmlA::gltf
