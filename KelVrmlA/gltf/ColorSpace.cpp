/*
 * Samples the sRGB-to-linear curve at 4097 even steps from 0 to 1 during static initialization, so
 * that LinearFromSrgb can blend two neighbours instead of calling pow.
 */
#include "gltf/ColorSpace.h"

#include <cmath>

namespace KelVrmlA::gltf::color_space {

namespace {

double Exact(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

std::array<float, kSteps + 2> MakeTable() {
  std::array<float, kSteps + 2> values{};
  for (int i = 0; i <= kSteps; ++i) values[static_cast<std::size_t>(i)] = static_cast<float>(Exact(static_cast<double>(i) / kSteps));
  values[kSteps + 1] = values[kSteps];
  return values;
}

}  // namespace

const std::array<float, kSteps + 2> kLinear = MakeTable();

}  // namespace KelVrmlA::gltf::color_space
