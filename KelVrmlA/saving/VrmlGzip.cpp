#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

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

#include "encoders/PieceThread.h"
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
constexpr std::size_t kChunkSize = 4 * 1024 * 1024;

// One chunk's deflate stream, made joinable unless it is the last.
class ChunkDeflater {
 public:
  explicit ChunkDeflater(int libdeflateLevel) {
    compressor_.reset(libdeflate_alloc_compressor(libdeflateLevel));
    if (!compressor_ || inflateInit2(&scan_, -15) != Z_OK) throw EKelVrmlError("gzip compression could not start");
    scanStarted_ = true;
    // Room for the joining empty block after the stream.
    outSize_ = libdeflate_deflate_compress_bound(compressor_.get(), kChunkSize) + kJoinSize;
    out_.reset(new std::uint8_t[outSize_]);
  }
  ~ChunkDeflater() {
    if (scanStarted_) inflateEnd(&scan_);
  }
  ChunkDeflater(const ChunkDeflater&) = delete;
  ChunkDeflater& operator=(const ChunkDeflater&) = delete;

  void Compress(const char* in, std::size_t size, bool last) {
    size_ = libdeflate_deflate_compress(compressor_.get(), in, size, out_.get(), outSize_ - kJoinSize);
    if (size_ == 0) throw EKelVrmlError("gzip compression failed");
    if (!last) MakeJoinable(size);
  }
  // In pieces of at most 64 KiB, as every sink is handed text.
  void HandOn(TVrmlSink& next) const {
    for (std::size_t at = 0; at < size_; at += kOutSize)
      next.Write(reinterpret_cast<const char*>(out_.get() + at), std::min(kOutSize, size_ - at));
  }

 private:
  static constexpr std::size_t kJoinSize = 5;

  struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
  };

  // Turns the complete deflate stream into one that another stream can
  // follow: its last block loses the final-block bit, and an empty stored
  // block brings it to a byte boundary.
  void MakeJoinable(std::size_t textSize) {
    std::uint8_t* const stream = out_.get();
    if (inflateReset(&scan_) != Z_OK) throw EKelVrmlError("gzip compression failed");
    scan_.next_in = stream;
    scan_.avail_in = static_cast<uInt>(size_);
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
    if (unused < 0 || scan_.total_out != textSize || scan_.next_in != stream + size_)
      throw EKelVrmlError("gzip compression failed");
    stream[blockByte] &= static_cast<std::uint8_t>(~(1u << blockBit));
    stream[size_ - 1] &= static_cast<std::uint8_t>(0xff >> unused);  // padding bits are zero
    // The empty stored block's 3 header bits (all zero) go into the unused
    // bits, or into a byte of their own where fewer than 3 are left; its
    // length 0 and the complement follow at the byte boundary.
    if (unused < 3) stream[size_++] = 0;
    const std::uint8_t storedLength[4] = {0, 0, 0xff, 0xff};
    std::memcpy(stream + size_, storedLength, 4);
    size_ += 4;
  }

  std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor_;
  z_stream scan_{};
  bool scanStarted_ = false;
  std::unique_ptr<std::uint8_t[]> out_;
  std::size_t outSize_ = 0;
  std::size_t size_ = 0;
};

// A second thread that compresses one chunk at a time beside the caller.
class ChunkThread {
 public:
  explicit ChunkThread(int libdeflateLevel) : deflater_(libdeflateLevel), thread_([this] { Work(); }) {}
  ~ChunkThread() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ChunkThread(const ChunkThread&) = delete;
  ChunkThread& operator=(const ChunkThread&) = delete;

  // The buffer the next chunk is taken from: swapped with the caller's.
  std::unique_ptr<char[]>& Input() { return in_; }
  bool Busy() const { return busy_; }

  void Start(std::size_t size) {
    {
      const std::lock_guard lock(mutex_);
      size_ = size;
      busy_ = true;
      started_ = true;
    }
    changed_.notify_all();
  }

  // Waits for the chunk and hands its stream on; what the thread threw is
  // thrown here.
  void HandOn(TVrmlSink& next) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !started_; });
    busy_ = false;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    // The thread is idle until the next Start: the sink is not held up by it.
    lock.unlock();
    deflater_.HandOn(next);
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return started_ || stop_; });
      if (stop_) return;
      lock.unlock();
      std::exception_ptr failure;
      try {
        deflater_.Compress(in_.get(), size_, false);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = failure;
      started_ = false;
      changed_.notify_all();
    }
  }

  ChunkDeflater deflater_;
  std::unique_ptr<char[]> in_{new char[kChunkSize]};
  std::size_t size_ = 0;
  // busy_: handed a chunk not yet handed on (the caller's own state);
  // started_: compressing, under the mutex.
  bool busy_ = false;
  bool started_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

// With a second thread, chunks take turns: one goes to the thread, and
// while it compresses there, the next is compressed here; both are handed
// on in order. The chunks and so the bytes are the same either way.
class ChunkedDeflateCompressor final : public GzipCompressor {
 public:
  ChunkedDeflateCompressor(int libdeflateLevel, std::uint8_t extraFlags, bool secondThread)
      : level_(libdeflateLevel), extraFlags_(extraFlags), secondThread_(secondThread), own_(libdeflateLevel) {}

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
  static void PutLittleEndian(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }

  void CompressChunk(TVrmlSink& next, bool last) {
    if (!headerWritten_) {
      // No name, no time; OS 3 (Unix) as zlib writes it.
      const std::uint8_t header[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, extraFlags_, 3};
      next.Write(reinterpret_cast<const char*>(header), sizeof header);
      headerWritten_ = true;
    }
    crc_ = libdeflate_crc32(crc_, in_.get(), used_);
    totalSize_ += used_;
    const std::size_t size = std::exchange(used_, 0);
    if (!last && secondThread_ && !thread_ && PieceThread::Available()) thread_ = std::make_unique<ChunkThread>(level_);
    if (!last && thread_ && !thread_->Busy()) {
      std::swap(in_, thread_->Input());
      thread_->Start(size);
      return;
    }
    own_.Compress(in_.get(), size, last);
    // The thread's chunk came first.
    if (thread_ && thread_->Busy()) thread_->HandOn(next);
    own_.HandOn(next);
  }

  int level_;
  std::uint8_t extraFlags_;
  bool secondThread_;
  ChunkDeflater own_;
  std::unique_ptr<ChunkThread> thread_;
  std::unique_ptr<char[]> in_{new char[kChunkSize]};
  std::size_t used_ = 0;
  std::uint32_t crc_ = 0;
  std::uint64_t totalSize_ = 0;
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
std::unique_ptr<GzipCompressor> MakeCompressor(int level, bool secondThread) {
#if KELVRML_WITH_ISAL
  if (level == 1) return std::make_unique<IsalCompressor>(1);
#endif
#if KELVRML_WITH_LIBDEFLATE
  static constexpr int kLibdeflateLevels[] = {0, 1, 1, 3, 5, 5, 7, 7, 9, 9};
  // The header's extra flags: 2 for the slowest level, 4 for the fastest.
  const std::uint8_t extraFlags = level == 9 ? 2 : level == 1 ? 4 : 0;
  return std::make_unique<ChunkedDeflateCompressor>(kLibdeflateLevels[level], extraFlags, secondThread);
#else
  return std::make_unique<ZlibCompressor>(level);
#endif
}

}  // namespace

struct TVrmlGzipSink::Stream {
  std::unique_ptr<GzipCompressor> compressor;
  bool finished = false;
};

TVrmlGzipSink::TVrmlGzipSink(TVrmlSink& next, int level, bool secondThread)
    : stream_(std::make_unique<Stream>()), next_(next) {
  stream_->compressor = MakeCompressor(std::clamp(level, 1, 9), secondThread);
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

TVrmlGzipSink::TVrmlGzipSink(TVrmlSink& next, int, bool) : next_(next) {
  throw EKelVrmlError("Cannot write gzip: this KelVrmlA was built without zlib");
}
TVrmlGzipSink::~TVrmlGzipSink() = default;
void TVrmlGzipSink::Write(const char*, std::size_t) {}
void TVrmlGzipSink::Finish() {}

#endif

}  // namespace KelVrmlA
