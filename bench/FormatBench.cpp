// The number forms against std::to_chars and snprintf, in the same run, on
// wave heights, uniform values in -1000..1000, a mix with small values and a
// face set's indices; colors and points as triples; and a long vector list
// written whole. The library's writers run as the encoders run them: a form
// made once per write, a list written in one call. Precision 0 (the shortest
// text of the float) stands beside std::to_chars of the float.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"
#include "numbers/NumberText.h"

using namespace KelVrmlA;

namespace {

// Heights of a radial wave on a grid, the values of a typical elevation grid.
const std::vector<double>& WaveHeights() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    for (int i = 0; i < 200; ++i)
      for (int j = 0; j < 200; ++j) {
        const double x = i * 0.2 - 20, z = j * 0.2 - 20;
        const double r = std::sqrt(x * x + z * z);
        v.push_back(r == 0 ? 12.5 : 25 * std::sin(r / 2) / r);
      }
    return v;
  }();
  return values;
}

const std::vector<double>& Uniform() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-1000, 1000);
    for (int i = 0; i < 40000; ++i) v.push_back(wide(random));
    return v;
  }();
  return values;
}

// The earlier benchmark's mix: wave heights, uniform values in -1000..1000
// and small values near zero, in equal parts.
const std::vector<double>& Mixed() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-1000, 1000), small(-0.01, 0.01);
    for (int i = -100; i < 100; ++i)
      for (int j = -50; j < 50; ++j) {
        const double r = std::sqrt(double(i * i + j * j)) / 5;
        v.push_back(r == 0 ? 25 * std::sin(0.5) : 25 * std::sin(r / 2) / r);
        v.push_back(wide(random));
        v.push_back(small(random));
      }
    return v;
  }();
  return values;
}

// coordIndex of a 200 x 200 quad grid: four corners and -1 per face.
const std::vector<std::int32_t>& Indices() {
  static const std::vector<std::int32_t> values = [] {
    std::vector<std::int32_t> v;
    const int side = 201;
    for (int i = 0; i < 200; ++i)
      for (int j = 0; j < 200; ++j) {
        const int corner = i * side + j;
        for (int index : {corner, corner + 1, corner + side + 1, corner + side, -1}) v.push_back(index);
      }
    return v;
  }();
  return values;
}

using FloatWriter = std::size_t (*)(char*, double, char, int);
using IntWriter = std::size_t (*)(char*, std::int32_t);

// The plain form through a form made once, as a document writes a value.
std::size_t FormPlain(char* text, double v, char separator, int precision) {
  static thread_local detail::RealForm form(2, '.');
  if (form.precision != detail::ClampPrecision(precision) || form.separator != separator)
    form = detail::RealForm(precision, separator);
  return static_cast<std::size_t>(form.Plain(text, v) - text);
}
std::size_t FloatToCharsShortest(char* text, double v, char, int) {
  return static_cast<std::size_t>(
      std::to_chars(text, text + detail::kMaxNumberLength, static_cast<float>(v)).ptr - text);
}

std::size_t ToChars(char* text, double v, char, int precision) {
  return static_cast<std::size_t>(
      std::to_chars(text, text + detail::kMaxNumberLength, v, std::chars_format::general, precision).ptr - text);
}
std::size_t Snprintf(char* text, double v, char, int precision) {
  return static_cast<std::size_t>(std::snprintf(text, detail::kMaxNumberLength, "%.*g", precision, v));
}
std::size_t IntToChars(char* text, std::int32_t v) {
  return static_cast<std::size_t>(std::to_chars(text, text + detail::kMaxNumberLength, v).ptr - text);
}

// Numbers written one after another into a buffer, as a writer does.
void Floats(benchmark::State& state, FloatWriter write, const std::vector<double>& (*inputs)(), int precision) {
  const std::vector<double>& values = inputs();
  std::vector<char> out(values.size() * detail::kMaxNumberLength);
  for (auto _ : state) {
    char* p = out.data();
    for (double v : values) p += write(p, v, '.', precision);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// A list in one call, items apart by blanks, as the encoders write it.
void List(benchmark::State& state, const std::vector<double>& (*inputs)(), int precision) {
  const std::vector<double>& values = inputs();
  std::vector<char> out(values.size() * detail::RealForm::kMaxListItem);
  const detail::RealForm form(precision, '.');
  for (auto _ : state) {
    char* p = form.Shorts(out.data(), values.data(), values.size(), ' ', false);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// A colored grid's colors, as the surfaces have them: a gradient in red and
// green, full blue.
const std::vector<double>& GradientColors() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    for (int i = 0; i < 200; ++i)
      for (int j = 0; j < 200; ++j) v.insert(v.end(), {i / 199.0, j / 199.0, 1.0});
    return v;
  }();
  return values;
}

// A face set's points: a 200 x 200 grid of x and z with wave heights.
const std::vector<double>& GridPoints() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    const std::vector<double>& heights = WaveHeights();
    for (int i = 0; i < 200; ++i)
      for (int j = 0; j < 200; ++j) v.insert(v.end(), {i * 0.2 - 20, heights[static_cast<std::size_t>(i * 200 + j)], j * 0.2 - 20});
    return v;
  }();
  return values;
}

// Triples in one call (colors or points), numbers counted as items.
void Triples(benchmark::State& state, const std::vector<double>& (*inputs)(), int precision, bool colors) {
  const std::vector<double>& values = inputs();
  std::vector<char> out(values.size() * detail::RealForm::kMaxListItem);
  const detail::RealForm form(precision, '.');
  for (auto _ : state) {
    char* p = form.ShortTriples(out.data(), values.data(), values.size() / 3, ',', false, colors);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void IntList(benchmark::State& state) {
  const std::vector<std::int32_t>& values = Indices();
  std::vector<char> out(values.size() * detail::kMaxIntItem);
  for (auto _ : state) {
    char* p = detail::WriteInts(out.data(), values.data(), values.size(), ',', false);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void Ints(benchmark::State& state, IntWriter write) {
  const std::vector<std::int32_t>& values = Indices();
  std::vector<char> out(values.size() * detail::kMaxNumberLength);
  for (auto _ : state) {
    char* p = out.data();
    for (std::int32_t v : values) p += write(p, v);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

BENCHMARK_CAPTURE(Floats, Wave_Plain2, FormPlain, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Wave_Short2, detail::WriteShort, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Wave_ToChars2, ToChars, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Wave_Snprintf2, Snprintf, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Uniform_Plain2, FormPlain, Uniform, 2);
BENCHMARK_CAPTURE(Floats, Uniform_ToChars2, ToChars, Uniform, 2);
BENCHMARK_CAPTURE(Floats, Uniform_Snprintf2, Snprintf, Uniform, 2);
BENCHMARK_CAPTURE(Floats, Mixed_Plain2, FormPlain, Mixed, 2);
BENCHMARK_CAPTURE(Floats, Mixed_ToChars2, ToChars, Mixed, 2);
// The longer precisions, each beside std::to_chars at the same precision.
BENCHMARK_CAPTURE(Floats, Wave_Plain6, FormPlain, WaveHeights, 6);
BENCHMARK_CAPTURE(Floats, Wave_Short6, detail::WriteShort, WaveHeights, 6);
BENCHMARK_CAPTURE(Floats, Wave_ToChars6, ToChars, WaveHeights, 6);
BENCHMARK_CAPTURE(Floats, Uniform_Plain6, FormPlain, Uniform, 6);
BENCHMARK_CAPTURE(Floats, Uniform_ToChars6, ToChars, Uniform, 6);
BENCHMARK_CAPTURE(Floats, Mixed_Plain6, FormPlain, Mixed, 6);
BENCHMARK_CAPTURE(Floats, Mixed_ToChars6, ToChars, Mixed, 6);
BENCHMARK_CAPTURE(Floats, Wave_Plain12, FormPlain, WaveHeights, 12);
BENCHMARK_CAPTURE(Floats, Wave_Short12, detail::WriteShort, WaveHeights, 12);
BENCHMARK_CAPTURE(Floats, Wave_ToChars12, ToChars, WaveHeights, 12);
BENCHMARK_CAPTURE(Floats, Uniform_Plain12, FormPlain, Uniform, 12);
BENCHMARK_CAPTURE(Floats, Uniform_ToChars12, ToChars, Uniform, 12);
BENCHMARK_CAPTURE(Floats, Mixed_Plain12, FormPlain, Mixed, 12);
BENCHMARK_CAPTURE(Floats, Mixed_ToChars12, ToChars, Mixed, 12);
BENCHMARK_CAPTURE(Floats, Wave_Plain17, FormPlain, WaveHeights, 17);
BENCHMARK_CAPTURE(Floats, Wave_Short17, detail::WriteShort, WaveHeights, 17);
BENCHMARK_CAPTURE(Floats, Wave_ToChars17, ToChars, WaveHeights, 17);
BENCHMARK_CAPTURE(Floats, Uniform_Plain17, FormPlain, Uniform, 17);
BENCHMARK_CAPTURE(Floats, Uniform_ToChars17, ToChars, Uniform, 17);
BENCHMARK_CAPTURE(Floats, Mixed_Plain17, FormPlain, Mixed, 17);
BENCHMARK_CAPTURE(Floats, Mixed_ToChars17, ToChars, Mixed, 17);
BENCHMARK_CAPTURE(List, Wave_List2, WaveHeights, 2);
BENCHMARK_CAPTURE(List, Uniform_List2, Uniform, 2);
BENCHMARK_CAPTURE(List, Mixed_List2, Mixed, 2);
BENCHMARK_CAPTURE(List, Wave_List6, WaveHeights, 6);
BENCHMARK_CAPTURE(List, Mixed_List6, Mixed, 6);
BENCHMARK_CAPTURE(List, Wave_List17, WaveHeights, 17);
BENCHMARK_CAPTURE(List, Mixed_List17, Mixed, 17);
// The shortest text of the float against std::to_chars of the float.
BENCHMARK_CAPTURE(Floats, Wave_Plain0, FormPlain, WaveHeights, 0);
BENCHMARK_CAPTURE(Floats, Wave_FloatToChars, FloatToCharsShortest, WaveHeights, 0);
BENCHMARK_CAPTURE(Floats, Mixed_Plain0, FormPlain, Mixed, 0);
BENCHMARK_CAPTURE(Floats, Mixed_FloatToChars, FloatToCharsShortest, Mixed, 0);
BENCHMARK_CAPTURE(List, Wave_List0, WaveHeights, 0);
BENCHMARK_CAPTURE(List, Mixed_List0, Mixed, 0);
BENCHMARK_CAPTURE(Ints, Indices, detail::WriteInt);
BENCHMARK(IntList);
BENCHMARK_CAPTURE(Triples, Colors2, GradientColors, 2, true);
BENCHMARK_CAPTURE(Triples, Colors6, GradientColors, 6, true);
BENCHMARK_CAPTURE(Triples, Points2, GridPoints, 2, false);
BENCHMARK_CAPTURE(Triples, Points6, GridPoints, 6, false);
BENCHMARK_CAPTURE(Triples, Points17, GridPoints, 17, false);
BENCHMARK_CAPTURE(Ints, Indices_ToChars, IntToChars);

// GetText of a vector list: points per second, and linear in the count.
void VectorListText(benchmark::State& state) {
  TKelVrmlMFVec3F points;
  const auto count = static_cast<int>(state.range(0));
  points.Reserve(count);
  for (int i = 0; i < count; ++i) {
    const double x = (i % 1000) * 0.04 - 20, z = (i / 1000) * 0.04 - 20;
    const double r = std::sqrt(x * x + z * z);
    points.Add(x, r == 0 ? 12 : 25 * std::sin(r / 2) / r, z);
  }
  for (auto _ : state) benchmark::DoNotOptimize(points.GetText());
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(VectorListText)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
