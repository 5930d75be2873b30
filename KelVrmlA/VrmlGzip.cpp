/*
 * Compresses text on its way to another sink, in gzip format. Write feeds the input to zlib, and
 * output is passed on whenever the 64 KiB buffer fills. Finish must follow the last Write, because
 * it alone sends the buffered rest and the gzip trailer. Built without zlib, the constructor
 * throws.
 */
#include <algorithm>
#include <climits>
#include <memory>

#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlSink.h"

#if KELVRML_WITH_ZLIB
#include <zlib.h>
#endif

namespace KelVrmlA {

#if KELVRML_WITH_ZLIB

struct TVrmlGzipSink::Stream {
  // Zeroed so that zlib uses its default allocators, and so that deflateEnd can run even when
  // deflateInit2 failed.
  z_stream z{};
  std::unique_ptr<Bytef[]> out{new Bytef[kOutSize]};
  bool finished = false;
  static constexpr uInt kOutSize = 64 * 1024;

  ~Stream() { deflateEnd(&z); }

  // Runs deflate until it has taken all input (or, finishing, ended the
  // stream), handing each full output buffer on.
  void Deflate(TVrmlSink& next, int flush) {
    for (;;) {
      const int result = deflate(&z, flush);
      if (result == Z_STREAM_ERROR) throw EKelVrmlError("gzip compression failed");
      const bool full = z.avail_out == 0;
      if (full || result == Z_STREAM_END) {
        // Only the used part goes on: with 65000 bytes still free, 65536 - 65000 = 536 are
        // written.
        next.Write(reinterpret_cast<const char*>(out.get()), kOutSize - z.avail_out);
        z.next_out = out.get();
        z.avail_out = kOutSize;
      }
      // A full buffer may hide pending output, so deflate runs again even with no input left; if
      // nothing was pending it returns Z_BUF_ERROR, which is harmless here.
      if (flush == Z_FINISH ? result == Z_STREAM_END : (z.avail_in == 0 && !full)) return;
    }
  }
};

TVrmlGzipSink::TVrmlGzipSink(TVrmlSink& next, int level) : stream_(std::make_unique<Stream>()), next_(next) {
  // 15 + 16: the largest window, with a gzip header and trailer.
  if (deflateInit2(&stream_->z, std::clamp(level, 1, 9), Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EKelVrmlError("gzip compression could not start");
  stream_->z.next_out = stream_->out.get();
  stream_->z.avail_out = Stream::kOutSize;
}

TVrmlGzipSink::~TVrmlGzipSink() = default;

void TVrmlGzipSink::Write(const char* data, std::size_t size) {
  while (size > 0) {
    // zlib counts input in a uInt, so a larger block is fed in several pieces.
    const auto piece = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    stream_->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_->z.avail_in = piece;
    stream_->Deflate(next_, Z_NO_FLUSH);
    data += piece;
    size -= piece;
  }
}

void TVrmlGzipSink::Finish() {
  if (stream_->finished) return;
  stream_->Deflate(next_, Z_FINISH);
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
