#pragma once
// VRML colors are the colors a screen shows (sRGB); glTF's color factors
// and vertex colors are linear, turned into sRGB when drawn. Each VRML color
// is written as the linear value that comes out as the same screen color.

#include <array>
#include <cstddef>

namespace KelVrmlA::gltf {

namespace color_space {
inline constexpr int kSteps = 4096;
// The exact curve at i / kSteps, and once more at the end for the
// interpolation's right neighbour of 1.
extern const std::array<float, kSteps + 2> kLinear;
}  // namespace color_space

// 0..1 in, 0..1 out (NaN and below 0 give 0); a table with interpolation,
// within 1e-5 of the exact curve. Inline and without branches: it runs for
// every channel of every vertex.
inline double LinearFromSrgb(double value) {
  value = value > 0 ? value : 0;
  value = value < 1 ? value : 1;
  const double at = value * color_space::kSteps;
  const auto i = static_cast<std::size_t>(at);
  const double f = at - static_cast<double>(i);
  return color_space::kLinear[i] * (1 - f) + color_space::kLinear[i + 1] * f;
}

}  // namespace KelVrmlA::gltf
