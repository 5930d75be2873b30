// Saving the N x N colored surface against write() of the same bytes, in one
// run: SaveToFile to /dev/shm, GetText, the other encodings and gzip. CPU
// time of the measuring thread; bytes/s are those of the VRML 2.0 text, so
// rates compare directly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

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

void GetText(benchmark::State& state) {
  const Scene& scene = SceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(scene.file.GetText());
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

}  // namespace

BENCHMARK_MAIN();
