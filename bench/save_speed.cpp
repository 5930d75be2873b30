// Saving the N x N colored surface against write() of the same bytes, in one
// run: SaveToFile to /dev/shm, GetText, the other encodings and gzip; and
// the gzip sink's compressor against zlib at the same level on the same
// text. CPU time of the measuring thread, saves on that thread alone;
// bytes/s are those of the VRML 2.0 text, so rates compare directly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "Surface.h"

using namespace KelVrmlA;

namespace {

const char* const kPath = "/dev/shm/kelvrml-save-speed.out";

struct Scene {
  TKelVRMLFile file;
  std::string text;  // the VRML 2.0 bytes
};

// kind 0: face set, 1: elevation grid.
Scene& SceneOf(int kind, int n) {
  static std::map<std::pair<int, int>, Scene> scenes;
  Scene& scene = scenes[{kind, n}];
  if (scene.text.empty()) {
    bench::BuildSurface(scene.file, kind == 0, n);
    scene.text = scene.file.GetText();
  }
  return scene;
}

void Label(benchmark::State& state, const Scene& scene) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(scene.text.size()));
  state.SetLabel(std::string(state.range(0) == 0 ? "face set" : "elevation grid") + ", " +
                 std::to_string(scene.text.size()) + " bytes");
}

// The peer: the same bytes through write(), 64 KiB at a time like the writer.
void WriteBytes(benchmark::State& state) {
  const Scene& scene = SceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    const int fd = ::open(kPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::size_t at = 0; at < scene.text.size(); at += 65536) {
      const std::size_t size = std::min<std::size_t>(65536, scene.text.size() - at);
      if (::write(fd, scene.text.data() + at, size) != static_cast<ssize_t>(size)) state.SkipWithError("write");
    }
    ::close(fd);
  }
  Label(state, scene);
}

void Save(benchmark::State& state, TVrmlEncoding encoding, int gzipLevel) {
  const Scene& scene = SceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TVrmlWriteOptions options;
  options.Encoding = encoding;
  options.Gzip = gzipLevel > 0;
  options.CompressionLevel = gzipLevel;
  // One thread: the measuring thread's CPU time is then the whole save's.
  options.SecondThread = false;
  for (auto _ : state) scene.file.SaveToFile(kPath, options);
  Label(state, scene);
}

void SaveVrml(benchmark::State& state) { Save(state, TVrmlEncoding::Vrml2, 0); }
void SaveX3dClassic(benchmark::State& state) { Save(state, TVrmlEncoding::X3dClassic, 0); }
void SaveX3dXml(benchmark::State& state) { Save(state, TVrmlEncoding::X3dXml, 0); }
void SaveVrmlGzip6(benchmark::State& state) { Save(state, TVrmlEncoding::Vrml2, 6); }
void SaveVrmlGzip1(benchmark::State& state) { Save(state, TVrmlEncoding::Vrml2, 1); }

// The check every write makes before its first byte, alone: its share of a
// save is this against SaveVrml or SaveX3dXml.
void Check(benchmark::State& state, TVrmlEncoding encoding) {
  const Scene& scene = SceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TVrmlWriteOptions options;
  options.Encoding = encoding;
  for (auto _ : state) scene.file.Check(options);
  Label(state, scene);
}
void CheckVrml(benchmark::State& state) { Check(state, TVrmlEncoding::Vrml2); }
void CheckX3dXml(benchmark::State& state) { Check(state, TVrmlEncoding::X3dXml); }

void SaveIndented(benchmark::State& state) {
  const Scene& scene = SceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TVrmlWriteOptions options;
  options.Indent = 2;
  for (auto _ : state) scene.file.SaveToFile(kPath, options);
  Label(state, scene);
}

// The compressor alone on the VRML 2.0 text of the face set, in the writer's
// 64 KiB pieces: zlib at a level against the library's gzip sink at the
// same level (ISA-L, libdeflate or zlib, whichever it was built with).
// Counters: the compressed size and its ratio to zlib's at that level.
struct CountingSink : TVrmlSink {
  std::size_t size = 0;
  void Write(const char*, std::size_t n) override { size += n; }
};

std::size_t ZlibGzip(const std::string& text, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(65536, '\0');
  std::size_t size = 0;
  for (std::size_t at = 0;; at += 65536) {
    const bool last = at + 65536 >= text.size();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(65536, text.size() - at));
    int result;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      size += out.size() - z.avail_out;
    } while (last ? result != Z_STREAM_END : z.avail_out == 0);
    if (last) break;
  }
  deflateEnd(&z);
  return size;
}

std::size_t SinkGzip(const std::string& text, int level) {
  CountingSink counter;
  TVrmlGzipSink gzip(counter, level);
  for (std::size_t at = 0; at < text.size(); at += 65536)
    gzip.Write(text.data() + at, std::min<std::size_t>(65536, text.size() - at));
  gzip.Finish();
  return counter.size;
}

void Compress(benchmark::State& state, std::size_t (*compress)(const std::string&, int)) {
  const Scene& scene = SceneOf(0, 1000);
  const int level = static_cast<int>(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) size = compress(scene.text, level);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(scene.text.size()));
  state.counters["gzip_bytes"] = static_cast<double>(size);
  static std::map<int, std::size_t> zlibSizes;
  if (compress == ZlibGzip) zlibSizes[level] = size;
  else if (zlibSizes.count(level)) state.counters["size_vs_zlib"] = static_cast<double>(size) / static_cast<double>(zlibSizes[level]);
}
void CompressZlib(benchmark::State& state) { Compress(state, ZlibGzip); }
void CompressGzipSink(benchmark::State& state) { Compress(state, SinkGzip); }

void GetText(benchmark::State& state) {
  const Scene& scene = SceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TVrmlWriteOptions options;
  options.SecondThread = false;
  for (auto _ : state) benchmark::DoNotOptimize(scene.file.GetText(options));
  Label(state, scene);
}

void BothKinds(benchmark::internal::Benchmark* b) {
  b->Args({0, 1000})->Args({1, 1000})->Unit(benchmark::kMillisecond);
}

BENCHMARK(WriteBytes)->Apply(BothKinds);
BENCHMARK(SaveVrml)->Apply(BothKinds);
BENCHMARK(GetText)->Apply(BothKinds);
BENCHMARK(CheckVrml)->Apply(BothKinds);
BENCHMARK(CheckX3dXml)->Args({0, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(SaveIndented)->Args({0, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(SaveX3dClassic)->Args({0, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(SaveX3dXml)->Args({0, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(SaveVrmlGzip6)->Args({0, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(SaveVrmlGzip1)->Args({0, 1000})->Unit(benchmark::kMillisecond);
// Level 9 of zlib takes some 20 s on this text: one iteration each.
BENCHMARK(CompressZlib)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(CompressGzipSink)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(CompressZlib)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CompressGzipSink)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
