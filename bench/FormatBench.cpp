// The plain form against snprintf("%.2g") and std::to_chars(general, 2) on
// the same everyday coordinates, and a long vector list written whole.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"

using namespace KelVrmlA;

namespace {

// Heights of a radial wave, uniform values in -1000..1000 and small values
// near zero, in equal parts.
const std::vector<double>& Inputs() {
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

void PlainForm(benchmark::State& state) {
  for (auto _ : state) {
    VrmlWriter out;
    for (double v : Inputs()) out.Plain(v);
    benchmark::DoNotOptimize(out.TakeText());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Inputs().size()));
}
BENCHMARK(PlainForm);

void ShortForm(benchmark::State& state) {
  for (auto _ : state) {
    VrmlWriter out;
    for (double v : Inputs()) out.Short(v);
    benchmark::DoNotOptimize(out.TakeText());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Inputs().size()));
}
BENCHMARK(ShortForm);

void Snprintf(benchmark::State& state) {
  std::string out;
  char text[32];
  for (auto _ : state) {
    out.clear();
    for (double v : Inputs()) out.append(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.2g", v)));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Inputs().size()));
}
BENCHMARK(Snprintf);

void ToCharsGeneral(benchmark::State& state) {
  std::string out;
  char text[32];
  for (auto _ : state) {
    out.clear();
    for (double v : Inputs())
      out.append(text, static_cast<std::size_t>(
                           std::to_chars(text, text + sizeof text, v, std::chars_format::general, 2).ptr - text));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Inputs().size()));
}
BENCHMARK(ToCharsGeneral);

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
