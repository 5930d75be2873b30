#include "gltf/ColorSpace.h"

#include <array>
#include <cmath>

namespace KelVrmlA::gltf {

namespace {

constexpr int kSteps = 4096;

double Exact(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

const std::array<float, kSteps + 2>& Table() {
  static const auto table = [] {
    std::array<float, kSteps + 2> values{};
    for (int i = 0; i <= kSteps; ++i) values[static_cast<std::size_t>(i)] = static_cast<float>(Exact(static_cast<double>(i) / kSteps));
    values[kSteps + 1] = values[kSteps];
    return values;
  }();
  return table;
}

}  // namespace

double LinearFromSrgb(double value) {
  if (!(value > 0)) return 0;
  if (value >= 1) return 1;
  const auto& table = Table();
  const double at = value * kSteps;
  const int i = static_cast<int>(at);
  const double f = at - i;
  return table[static_cast<std::size_t>(i)] * (1 - f) + table[static_cast<std::size_t>(i) + 1] * f;
}

}  // namespace KelVrmlA::gltf
