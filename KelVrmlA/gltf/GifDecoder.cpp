// GIF (87a and 89a): the first frame drawn on the logical screen, with the
// transparent color of its graphic control extension as alpha.

#include <cstring>

#include "KelVrmlA/VrmlErrors.h"
#include "gltf/ImageCodecs.h"

namespace KelVrmlA::gltf {

namespace {

// Reads forward only. at_ never passes data_.size(), so the subtractions in Skip and Take can't
// wrap round; running out of data throws.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  std::uint8_t Byte() {
    if (at_ >= data_.size()) throw EKelVrmlError("the GIF file ends too early");
    return static_cast<std::uint8_t>(data_[at_++]);
  }
  std::uint16_t Word() {
    // Low byte first, read in its own statement because the order of two Byte calls within one
    // expression isn't fixed.
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  void Skip(std::size_t count) {
    if (data_.size() - at_ < count) throw EKelVrmlError("the GIF file ends too early");
    at_ += count;
  }
  void SkipBlocks() {
    for (std::uint8_t size = Byte(); size != 0; size = Byte()) Skip(size);
  }
  // Gives a view into the file's bytes, not a copy.
  std::string_view Take(std::size_t count) {
    if (data_.size() - at_ < count) throw EKelVrmlError("the GIF file ends too early");
    at_ += count;
    return data_.substr(at_ - count, count);
  }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
};

// The LZW codes of a frame's sub-blocks decoded into color indices.
std::vector<std::uint8_t> DecodeLzw(Reader& in, int minimumCodeSize, std::size_t pixelCount) {
  if (minimumCodeSize < 2 || minimumCodeSize > 11) throw EKelVrmlError("the GIF file has a bad code size");
  const int clear = 1 << minimumCodeSize, end = clear + 1;
  // A code from clear + 2 on stands for the string of its prefix code followed by its suffix byte;
  // codes below clear stand for themselves. The stack has a place more than the table, for the
  // extra byte of a code not yet entered.
  std::vector<std::uint16_t> prefix(4096);
  std::vector<std::uint8_t> suffix(4096), stack(4097);
  std::vector<std::uint8_t> out;
  out.reserve(pixelCount);
  // For a minimum size of 8, clear is 256, end 257, the first free code 258, and codes start 9
  // bits wide. A `previous` of -1 means no string since the last clear.
  int codeSize = minimumCodeSize + 1, next = clear + 2, previous = -1;
  std::uint8_t first = 0;
  std::uint32_t bits = 0;
  int bitCount = 0;
  bool ended = false;
  for (std::uint8_t size = in.Byte(); size != 0; size = in.Byte()) {
    for (char c : in.Take(size)) {
      // Bytes after the end code are still taken, so the reader is left behind the zero size that
      // closes the sub-blocks.
      if (ended) continue;
      bits |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << bitCount;
      bitCount += 8;
      while (bitCount >= codeSize && !ended) {
        const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear) {
          codeSize = minimumCodeSize + 1;
          next = clear + 2;
          previous = -1;
          continue;
        }
        if (code == end) {
          ended = true;
          break;
        }
        if (previous < 0) {
          // The first code after a clear must be a plain color index. It enters nothing in the
          // table, as there is no earlier string to extend.
          if (code >= clear) throw EKelVrmlError("the GIF file holds a bad code");
          out.push_back(static_cast<std::uint8_t>(code));
          previous = code;
          first = static_cast<std::uint8_t>(code);
          continue;
        }
        int walk = code;
        std::size_t depth = 0;
        // A code may be the very one about to be entered: its string is the previous one plus that
        // string's first byte. With clear 4, the codes 1 and 6 give 1, then 1 1.
        if (code >= next) {
          if (code > next) throw EKelVrmlError("the GIF file holds a bad code");
          stack[depth++] = first;
          walk = previous;
        }
        // The chain yields the bytes last to first; the stack turns them round.
        while (walk >= clear) {
          stack[depth++] = suffix[static_cast<std::size_t>(walk)];
          walk = prefix[static_cast<std::size_t>(walk)];
        }
        stack[depth++] = static_cast<std::uint8_t>(walk);
        first = static_cast<std::uint8_t>(walk);
        while (depth > 0) out.push_back(stack[--depth]);
        if (next < 4096) {
          prefix[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(previous);
          suffix[static_cast<std::size_t>(next)] = first;
          ++next;
          // Codes widen once the next free one no longer fits, at 512 from 9 to 10 bits. The width
          // stops at 12, and a full table takes no entries until a clear.
          if (next == 1 << codeSize && codeSize < 12) ++codeSize;
        }
        previous = code;
      }
    }
  }
  // Data that ends early is filled with index 0, so the caller can read a full frame.
  if (out.size() < pixelCount) out.resize(pixelCount, 0);
  return out;
}

}  // namespace

Pixels DecodeGif(std::string_view file) {
  Reader in(file);
  const std::string_view magic = in.Take(6);
  if (magic != "GIF87a" && magic != "GIF89a") throw EKelVrmlError("not a GIF file");
  Pixels pixels;
  pixels.width = in.Word();
  pixels.height = in.Word();
  if (pixels.width == 0 || pixels.height == 0) throw EKelVrmlError("the GIF image is empty");
  const std::uint8_t flags = in.Byte();
  const std::uint8_t background = in.Byte();
  in.Byte();  // aspect
  std::string_view globalColors;
  // The low three bits give the size: 7 means 2 << 7 = 256 colors, 768 bytes.
  if (flags & 0x80) globalColors = in.Take(3u * (2u << (flags & 7)));
  int transparent = -1;
  // Left only by returning the first image or by throwing. A transparent color found on the way
  // holds for that image.
  for (;;) {
    const std::uint8_t block = in.Byte();
    if (block == 0x3B) throw EKelVrmlError("the GIF file holds no image");
    if (block == 0x21) {
      const std::uint8_t label = in.Byte();
      if (label == 0xF9) {
        const std::uint8_t size = in.Byte();
        const std::string_view control = in.Take(size);
        if (size >= 4 && (control[0] & 1)) transparent = static_cast<std::uint8_t>(control[3]);
      }
      // Also takes the zero size that ends a control extension.
      in.SkipBlocks();
      continue;
    }
    if (block != 0x2C) throw EKelVrmlError("the GIF file holds an unknown block");
    const std::uint32_t left = in.Word(), top = in.Word(), width = in.Word(), height = in.Word();
    const std::uint8_t imageFlags = in.Byte();
    std::string_view colors = globalColors;
    if (imageFlags & 0x80) colors = in.Take(3u * (2u << (imageFlags & 7)));
    if (colors.empty()) throw EKelVrmlError("the GIF file has no colors");
    const int codeSize = in.Byte();
    const std::vector<std::uint8_t> indices = DecodeLzw(in, codeSize, std::size_t{width} * height);

    pixels.channels = transparent >= 0 ? 4 : 3;
    const std::size_t channels = static_cast<std::size_t>(pixels.channels);
    // Zeros are black with three channels and fully clear with four.
    pixels.data.assign(std::size_t{pixels.width} * pixels.height * channels, 0);
    // Outside the frame: the background color, or clear.
    if (transparent < 0 && background * 3u + 2 < colors.size())
      for (std::size_t p = 0; p < pixels.data.size(); p += 3)
        std::memcpy(&pixels.data[p], colors.data() + background * 3u, 3);
    // Interlaced rows come in four passes.
    std::vector<std::uint32_t> rows;
    // rows[r] is the frame row where the r-th stored row belongs. A height of 10 interlaced gives
    // 0 8, 4, 2 6, 1 3 5 7 9.
    if (imageFlags & 0x40) {
      for (const auto& [start, step] : {std::pair{0u, 8u}, {4u, 8u}, {2u, 4u}, {1u, 2u}})
        for (std::uint32_t y = start; y < height; y += step) rows.push_back(y);
    } else {
      for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
    }
    for (std::uint32_t r = 0; r < height; ++r) {
      const std::uint32_t y = top + rows[r];
      // A frame may reach past the screen; rows and pixels outside are dropped.
      if (y >= pixels.height) continue;
      for (std::uint32_t x = 0; x < width; ++x) {
        if (left + x >= pixels.width) continue;
        const std::uint8_t index = indices[std::size_t{r} * width + x];
        std::uint8_t* out = &pixels.data[(std::size_t{y} * pixels.width + left + x) * channels];
        // A transparent pixel keeps its alpha of 0. With no transparent color the value is -1,
        // which no index equals.
        if (index == transparent) continue;
        // An index past the color table leaves the color as it was, but the pixel still turns
        // opaque.
        if (index * 3u + 2 < colors.size()) std::memcpy(out, colors.data() + index * 3u, 3);
        if (channels == 4) out[3] = 255;
      }
    }
    return pixels;
  }
}

}  // namespace KelVrmlA::gltf
