#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlSink.h"

#if KELVRML_WITH_ZLIB
#include <zlib.h>
#endif
#if KELVRML_WITH_ISAL
#include <isa-l/igzip_lib.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KELVRML_CLEAR_VECTOR_STATE 1
#endif
#endif
#if KELVRML_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace KelVrmlA {

#if KELVRML_WITH_ZLIB

namespace {

// Compressed bytes are handed on in pieces of this size.
constexpr std::size_t kOutSize = 64 * 1024;

// Writes one gzip member: header, deflate stream, trailer.
class GzipCompressor {
 public:
  virtual ~GzipCompressor() = default;
  virtual void Write(TVrmlSink& next, const char* data, std::size_t size) = 0;
  virtual void Finish(TVrmlSink& next) = 0;
};

// The fallback, and the reference the others are measured against.
class ZlibCompressor final : public GzipCompressor {
 public:
  explicit ZlibCompressor(int level) {
    // 15 + 16: the largest window, with a gzip header and trailer.
    if (deflateInit2(&z_, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EKelVrmlError("gzip compression could not start");
    z_.next_out = out_.get();
    z_.avail_out = kOutSize;
  }
  ~ZlibCompressor() override { deflateEnd(&z_); }

  void Write(TVrmlSink& next, const char* data, std::size_t size) override {
    while (size > 0) {
      const auto piece = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
      z_.avail_in = piece;
      Deflate(next, Z_NO_FLUSH);
      data += piece;
      size -= piece;
    }
  }
  void Finish(TVrmlSink& next) override { Deflate(next, Z_FINISH); }

 private:
  // Runs deflate until it has taken all input (or, finishing, ended the
  // stream), handing each full output buffer on.
  void Deflate(TVrmlSink& next, int flush) {
    for (;;) {
      const int result = deflate(&z_, flush);
      if (result == Z_STREAM_ERROR) throw EKelVrmlError("gzip compression failed");
      const bool full = z_.avail_out == 0;
      if (full || result == Z_STREAM_END) {
        next.Write(reinterpret_cast<const char*>(out_.get()), kOutSize - z_.avail_out);
        z_.next_out = out_.get();
        z_.avail_out = kOutSize;
      }
      if (flush == Z_FINISH ? result == Z_STREAM_END : (z_.avail_in == 0 && !full)) return;
    }
  }

  z_stream z_{};
  std::unique_ptr<Bytef[]> out_{new Bytef[kOutSize]};
};

#if KELVRML_WITH_ISAL

#if KELVRML_CLEAR_VECTOR_STATE
__attribute__((target("avx"))) void ZeroUpperAvx() { _mm256_zeroupper(); }
#endif

// igzip can return with the upper halves of the vector registers in use.
// Until they are cleared, every SSE instruction of the process (zlib's, the
// number formatter's) runs far slower on recent x86 processors: zlib took
// twice as long after one call of igzip.
void ClearUpperVectorState() {
#if KELVRML_CLEAR_VECTOR_STATE
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) ZeroUpperAvx();
#endif
}

// ISA-L's streaming igzip at its levels 1 to 3: several times zlib's speed
// at level 1, and smaller.
class IsalCompressor final : public GzipCompressor {
 public:
  explicit IsalCompressor(int level) {
    static constexpr std::uint32_t kLevelBufferSizes[] = {0, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT,
                                                          ISAL_DEF_LVL3_DEFAULT};
    isal_deflate_init(stream_.get());
    const std::uint32_t levelBufferSize = kLevelBufferSizes[level];
    levelBuffer_.reset(new std::uint8_t[levelBufferSize]);
    stream_->level = static_cast<std::uint32_t>(level);
    stream_->level_buf = levelBuffer_.get();
    stream_->level_buf_size = levelBufferSize;
    stream_->gzip_flag = IGZIP_GZIP;
    stream_->next_out = out_.get();
    stream_->avail_out = kOutSize;
  }

  void Write(TVrmlSink& next, const char* data, std::size_t size) override {
    while (size > 0) {
      const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
      Deflate(next, data, piece, false);
      data += piece;
      size -= piece;
    }
  }
  void Finish(TVrmlSink& next) override { Deflate(next, nullptr, 0, true); }

 private:
  void Deflate(TVrmlSink& next, const char* data, std::uint32_t size, bool last) {
    isal_zstream& z = *stream_;
    z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(data));
    z.avail_in = size;
    z.end_of_stream = last ? 1 : 0;
    for (;;) {
      const int result = isal_deflate(&z);
      ClearUpperVectorState();
      if (result != COMP_OK) throw EKelVrmlError("gzip compression failed");
      const bool ended = z.internal_state.state == ZSTATE_END;
      const bool full = z.avail_out == 0;
      if (full || ended) {
        next.Write(reinterpret_cast<const char*>(out_.get()), kOutSize - z.avail_out);
        z.next_out = out_.get();
        z.avail_out = kOutSize;
      }
      if (last ? ended : (z.avail_in == 0 && !full)) return;
    }
  }

  std::unique_ptr<isal_zstream> stream_ = std::make_unique<isal_zstream>();
  std::unique_ptr<std::uint8_t[]> levelBuffer_;
  std::unique_ptr<std::uint8_t[]> out_{new std::uint8_t[kOutSize]};
};

#endif  // KELVRML_WITH_ISAL

#if KELVRML_WITH_LIBDEFLATE

// libdeflate compresses whole buffers only, so the text is compressed a
// chunk at a time (4 MiB: each chunk starts without the window of the text
// before it, which with 1 MiB chunks cost up to 1.3% on grids, enough to be
// larger than zlib at level 9) and the chunks' deflate streams are joined into the one
// deflate stream of a single gzip member: some readers (tovrmlx3d) stop at
// the end of a first member. Joining needs each chunk's last block header
// and its end bit, which zlib's inflate finds block by block; that scan
// costs a tenth of the compression.
class ChunkedDeflateCompressor final : public GzipCompressor {
 public:
  ChunkedDeflateCompressor(int libdeflateLevel, std::uint8_t extraFlags) : extraFlags_(extraFlags) {
    compressor_.reset(libdeflate_alloc_compressor(libdeflateLevel));
    if (!compressor_ || inflateInit2(&scan_, -15) != Z_OK)
      throw EKelVrmlError("gzip compression could not start");
    scanStarted_ = true;
    // Room for the gzip header before and the joining empty block after.
    outSize_ = kHeaderSize + libdeflate_deflate_compress_bound(compressor_.get(), kChunkSize) + kJoinSize;
    out_.reset(new std::uint8_t[outSize_]);
  }
  ~ChunkedDeflateCompressor() override {
    if (scanStarted_) inflateEnd(&scan_);
  }

  void Write(TVrmlSink& next, const char* data, std::size_t size) override {
    while (size > 0) {
      // A full chunk is compressed once more text follows it, so that the
      // last chunk is known to be last.
      if (used_ == kChunkSize) CompressChunk(next, false);
      const std::size_t piece = std::min(size, kChunkSize - used_);
      std::memcpy(in_.get() + used_, data, piece);
      used_ += piece;
      data += piece;
      size -= piece;
    }
  }

  void Finish(TVrmlSink& next) override {
    CompressChunk(next, true);
    std::uint8_t trailer[8];
    PutLittleEndian(trailer, crc_);
    PutLittleEndian(trailer + 4, static_cast<std::uint32_t>(totalSize_));  // size modulo 2^32
    next.Write(reinterpret_cast<const char*>(trailer), sizeof trailer);
  }

 private:
  static constexpr std::size_t kChunkSize = 4 * 1024 * 1024;
  static constexpr std::size_t kHeaderSize = 10;
  static constexpr std::size_t kJoinSize = 5;

  struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
  };

  static void PutLittleEndian(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }

  void CompressChunk(TVrmlSink& next, bool last) {
    std::uint8_t* start = out_.get();
    if (!headerWritten_) {
      // No name, no time; OS 3 (Unix) as zlib writes it.
      const std::uint8_t header[kHeaderSize] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, extraFlags_, 3};
      std::memcpy(start, header, kHeaderSize);
      start += kHeaderSize;
      headerWritten_ = true;
    }
    const auto capacity = static_cast<std::size_t>(out_.get() + outSize_ - start) - kJoinSize;
    std::size_t size = libdeflate_deflate_compress(compressor_.get(), in_.get(), used_, start, capacity);
    if (size == 0) throw EKelVrmlError("gzip compression failed");
    crc_ = libdeflate_crc32(crc_, in_.get(), used_);
    totalSize_ += used_;
    if (!last) size = MakeJoinable(start, size);
    next.Write(reinterpret_cast<const char*>(out_.get()), static_cast<std::size_t>(start - out_.get()) + size);
    used_ = 0;
  }

  // Turns the complete deflate stream at `stream` into one that another
  // stream can follow: its last block loses the final-block bit, and an
  // empty stored block brings it to a byte boundary. Returns the new size.
  std::size_t MakeJoinable(std::uint8_t* stream, std::size_t size) {
    if (inflateReset(&scan_) != Z_OK) throw EKelVrmlError("gzip compression failed");
    scan_.next_in = stream;
    scan_.avail_in = static_cast<uInt>(size);
    // Where the last block begins (byte and bit), and the bits left unused
    // in the byte where it ends.
    std::size_t blockByte = 0;
    int blockBit = 0;
    int unused = -1;
    Bytef discard[16 * 1024];
    for (;;) {
      scan_.next_out = discard;
      scan_.avail_out = sizeof discard;
      const int result = inflate(&scan_, Z_BLOCK);
      if (result == Z_STREAM_END) break;
      if (result != Z_OK) throw EKelVrmlError("gzip compression failed");
      // Z_BLOCK stops after each end-of-block code; unless that ended the
      // last block, the next block's header follows at once, inside the
      // last byte read while bits of it are unused.
      if (scan_.data_type & 128) {
        const int bits = scan_.data_type & 7;
        if (scan_.data_type & 64) {
          unused = bits;
        } else {
          const auto read = static_cast<std::size_t>(scan_.next_in - stream);
          blockByte = bits != 0 ? read - 1 : read;
          blockBit = bits != 0 ? 8 - bits : 0;
        }
      }
    }
    if (unused < 0 || scan_.total_out != used_ || scan_.next_in != stream + size)
      throw EKelVrmlError("gzip compression failed");
    stream[blockByte] &= static_cast<std::uint8_t>(~(1u << blockBit));
    stream[size - 1] &= static_cast<std::uint8_t>(0xff >> unused);  // padding bits are zero
    // The empty stored block's 3 header bits (all zero) go into the unused
    // bits, or into a byte of their own where fewer than 3 are left; its
    // length 0 and the complement follow at the byte boundary.
    if (unused < 3) stream[size++] = 0;
    const std::uint8_t storedLength[4] = {0, 0, 0xff, 0xff};
    std::memcpy(stream + size, storedLength, 4);
    return size + 4;
  }

  std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor_;
  z_stream scan_{};
  bool scanStarted_ = false;
  std::unique_ptr<char[]> in_{new char[kChunkSize]};
  std::size_t used_ = 0;
  std::unique_ptr<std::uint8_t[]> out_;
  std::size_t outSize_ = 0;
  std::uint32_t crc_ = 0;
  std::uint64_t totalSize_ = 0;
  std::uint8_t extraFlags_;
  bool headerWritten_ = false;
};

#endif  // KELVRML_WITH_LIBDEFLATE

// The compressor for a level, 1 to 9, chosen by outcome: on the texts of
// large scenes (face sets and elevation grids, smooth, rippled and noisy, at
// precision 2 and 6; bench/gzip_levels) each level's file is never larger
// than zlib's at the same level, and as fast as that allows. ISA-L serves
// level 1 only: at 2 and 3 it is larger than zlib on grids. libdeflate's
// levels below 5 (and 6 below 7) are larger than zlib's on grids, whose long
// repeats zlib's deeper search finds; its near-optimal levels 10 to 12 are
// slower than zlib's 9 there.
std::unique_ptr<GzipCompressor> MakeCompressor(int level) {
#if KELVRML_WITH_ISAL
  if (level == 1) return std::make_unique<IsalCompressor>(1);
#endif
#if KELVRML_WITH_LIBDEFLATE
  static constexpr int kLibdeflateLevels[] = {0, 1, 1, 3, 5, 5, 7, 7, 9, 9};
  // The header's extra flags: 2 for the slowest level, 4 for the fastest.
  const std::uint8_t extraFlags = level == 9 ? 2 : level == 1 ? 4 : 0;
  return std::make_unique<ChunkedDeflateCompressor>(kLibdeflateLevels[level], extraFlags);
#else
  return std::make_unique<ZlibCompressor>(level);
#endif
}

}  // namespace

struct TVrmlGzipSink::Stream {
  std::unique_ptr<GzipCompressor> compressor;
  bool finished = false;
};

TVrmlGzipSink::TVrmlGzipSink(TVrmlSink& next, int level) : stream_(std::make_unique<Stream>()), next_(next) {
  stream_->compressor = MakeCompressor(std::clamp(level, 1, 9));
}

TVrmlGzipSink::~TVrmlGzipSink() = default;

// Text after the trailer would be lost to every reader: refused, not dropped.
void TVrmlGzipSink::Write(const char* data, std::size_t size) {
  if (stream_->finished) throw EKelVrmlError("Cannot write to a gzip stream after its Finish");
  stream_->compressor->Write(next_, data, size);
}

void TVrmlGzipSink::Finish() {
  if (stream_->finished) return;
  stream_->compressor->Finish(next_);
  stream_->finished = true;
}

#else

struct TVrmlGzipSink::Stream {};

TVrmlGzipSink::TVrmlGzipSink(TVrmlSink& next, int) : next_(next) {
  throw EKelVrmlError("Cannot write gzip: this KelVrmlA was built without zlib");
}
TVrmlGzipSink::~TVrmlGzipSink() = default;
void TVrmlGzipSink::Write(const char*, std::size_t) {}
void TVrmlGzipSink::Finish() {}

#endif

}  // namespace KelVrmlA
