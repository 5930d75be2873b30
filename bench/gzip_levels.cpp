// The gzip sink at every level against zlib at the same level, on the texts
// of large scenes: the colored face set and elevation grid of an N x N
// surface, smooth, rippled and noisy, at precision 2 and 6. Prints per
// content and level the compressed sizes, the CPU time of this thread (the
// median of several runs) and the ratios. With --candidates it also
// measures every setting of the compressors the library can use, alone:
// what the sink's choice per level rests on. The last columns: the sink
// with its second thread, wall time.
//
//   gzip_levels [N] [--runs R] [--candidates] [--level L] [--only TEXT]
//
// --only keeps the contents whose names hold TEXT ("grid", "ripple p2").
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if KELVRML_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif
#if KELVRML_BENCH_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "Surface.h"
#include "ThreadSeconds.h"

using namespace KelVrmlA;

namespace {

constexpr std::size_t kPiece = TVrmlSink::kMaxPiece;

struct Content {
  std::string name;
  std::string text;
};

// The contents whose names contain `only` (all for an empty one).
std::vector<Content> Contents(int n, const std::string& only) {
  std::vector<Content> contents;
  for (bool faceSet : {true, false}) {
    for (bench::Relief relief : {bench::Relief::Smooth, bench::Relief::Ripple, bench::Relief::Noisy}) {
      const bench::SurfaceArrays arrays = bench::MakeSurfaceArrays(faceSet, n, relief);
      TKelVRMLFile file;
      bench::BuildBorrowedSurface(file, faceSet, arrays);
      for (int precision : {2, 6}) {
        const std::string name = std::string(faceSet ? "faces " : "grid ") + bench::ReliefName(relief) + " p" +
                                 std::to_string(precision);
        if (name.find(only) == std::string::npos) continue;
        TVrmlWriteOptions options;
        options.Precision = precision;
        contents.push_back({name, file.GetText(options)});
      }
    }
  }
  return contents;
}

// zlib as gzip writes it: one member, fed in the writer's pieces.
std::size_t Zlib(const std::string& text, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::vector<Bytef> out(kPiece);
  std::size_t size = 0;
  for (std::size_t at = 0;; at += kPiece) {
    const bool last = at + kPiece >= text.size();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
    z.avail_in = static_cast<uInt>(std::min(kPiece, text.size() - at));
    int result;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      size += out.size() - z.avail_out;
    } while (last ? result != Z_STREAM_END : z.avail_out == 0);
    if (last) break;
  }
  deflateEnd(&z);
  return size;
}

struct CountingSink : TVrmlSink {
  std::size_t size = 0;
  void Write(const char*, std::size_t n) override { size += n; }
};

std::size_t Sink(const std::string& text, int level, bool secondThread = false) {
  CountingSink counter;
  TVrmlGzipSink gzip(counter, level, secondThread);
  for (std::size_t at = 0; at < text.size(); at += kPiece) gzip.Write(text.data() + at, std::min(kPiece, text.size() - at));
  gzip.Finish();
  return counter.size;
}

#if KELVRML_BENCH_LIBDEFLATE
// libdeflate on 1 MiB chunks, as the sink feeds it (the joins add 5 bytes
// a chunk, the gzip frame 18).
std::size_t Libdeflate(const std::string& text, int level) {
  constexpr std::size_t kChunk = 1 << 20;
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  std::vector<char> out(libdeflate_deflate_compress_bound(compressor, kChunk));
  std::size_t size = 18;
  std::uint32_t crc = 0;
  for (std::size_t at = 0; at < text.size(); at += kChunk) {
    const std::size_t piece = std::min(kChunk, text.size() - at);
    size += libdeflate_deflate_compress(compressor, text.data() + at, piece, out.data(), out.size()) + 5;
    crc = libdeflate_crc32(crc, text.data() + at, piece);
  }
  libdeflate_free_compressor(compressor);
  return size + (crc & 0);
}
#endif

#if KELVRML_BENCH_ISAL
std::size_t Isal(const std::string& text, int level) {
  static constexpr std::uint32_t kBufferSizes[] = {0, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT,
                                                   ISAL_DEF_LVL3_DEFAULT};
  isal_zstream z;
  isal_deflate_init(&z);
  std::vector<std::uint8_t> levelBuffer(kBufferSizes[level] + 1), out(kPiece);
  z.level = static_cast<std::uint32_t>(level);
  z.level_buf = level > 0 ? levelBuffer.data() : nullptr;
  z.level_buf_size = level > 0 ? kBufferSizes[level] : 0;
  z.gzip_flag = IGZIP_GZIP;
  std::size_t size = 0;
  for (std::size_t at = 0;; at += kPiece) {
    const bool last = at + kPiece >= text.size();
    z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(text.data() + at));
    z.avail_in = static_cast<std::uint32_t>(std::min(kPiece, text.size() - at));
    z.end_of_stream = last;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<std::uint32_t>(out.size());
      isal_deflate(&z);
      size += out.size() - z.avail_out;
    } while (z.avail_in > 0 || (last && z.internal_state.state != ZSTATE_END));
    if (last) break;
  }
  return size;
}
#endif

struct Measure {
  std::size_t size;
  double seconds;
};

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The median CPU time of `runs` runs (or wall time, for two threads); one
// run where a run takes long.
Measure Time(const std::function<std::size_t()>& compress, int runs, double (*clock)() = bench::ThreadSeconds) {
  std::vector<double> seconds;
  std::size_t size = 0;
  for (int run = 0; run < runs; ++run) {
    const double start = clock();
    size = compress();
    seconds.push_back(clock() - start);
    if (seconds.back() > 2) break;
  }
  std::sort(seconds.begin(), seconds.end());
  return {size, seconds[seconds.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  int n = 500, runs = 3, onlyLevel = 0;
  bool candidates = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--candidates") == 0) candidates = true;
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) onlyLevel = std::atoi(argv[++i]);
    else n = std::atoi(argv[i]);
  }
  const std::vector<Content> contents = Contents(n, only);
  std::printf("N = %d, CPU time of this thread, median of %d runs\n", n, runs);
  if (candidates) {
    std::printf("%-16s %10s %-14s %10s %8s %9s\n", "content", "bytes", "compressor", "gzip bytes", "CPU s", "MB/s");
    for (const Content& c : contents) {
      auto row = [&](const char* name, int level, std::size_t (*compress)(const std::string&, int)) {
        const Measure m = Time([&] { return compress(c.text, level); }, runs);
        char label[32];
        std::snprintf(label, sizeof label, "%s %d", name, level);
        std::printf("%-16s %10zu %-14s %10zu %8.4f %9.1f\n", c.name.c_str(), c.text.size(), label, m.size, m.seconds,
                    static_cast<double>(c.text.size()) / m.seconds / 1e6);
        std::fflush(stdout);
      };
      for (int level = 1; level <= 9; ++level) row("zlib", level, Zlib);
#if KELVRML_BENCH_LIBDEFLATE
      for (int level = 1; level <= 12; ++level) row("libdeflate", level, Libdeflate);
#endif
#if KELVRML_BENCH_ISAL
      for (int level = 0; level <= 3; ++level) row("isal", level, Isal);
#endif
    }
    return 0;
  }
  std::printf("%-16s %10s %5s %10s %8s %10s %8s %7s %7s %8s %7s\n", "content", "bytes", "level", "zlib", "CPU s",
              "sink", "CPU s", "size", "speed", "2 thr s", "speed");
  for (const Content& c : contents) {
    for (int level = 1; level <= 9; ++level) {
      if (onlyLevel != 0 && level != onlyLevel) continue;
      const Measure zlib = Time([&] { return Zlib(c.text, level); }, runs);
      const Measure sink = Time([&] { return Sink(c.text, level); }, runs);
      // Two threads: wall time, against zlib's time on its one thread.
      const Measure two = Time([&] { return Sink(c.text, level, true); }, runs, WallSeconds);
      std::printf("%-16s %10zu %5d %10zu %8.4f %10zu %8.4f %7.3f %7.2f %8.4f %7.2f\n", c.name.c_str(), c.text.size(),
                  level, zlib.size, zlib.seconds, sink.size, sink.seconds,
                  static_cast<double>(sink.size) / static_cast<double>(zlib.size), zlib.seconds / sink.seconds,
                  two.seconds, zlib.seconds / two.seconds);
      std::fflush(stdout);
    }
  }
  return 0;
}
