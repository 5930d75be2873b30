#pragma once
// The colored surface of an N x N grid (height 25 sin(r/2)/r, a color per
// point) as the arrays a caller would hold: x, y, z points, r, g, b colors,
// face indices of two triangles per cell, and the heights alone for a grid.
// Both the library's and Coin3D's benchmarks start from these. Beside the
// smooth wave, two reliefs that compress differently: ripples (many short
// waves, so neighbouring numbers share fewer digits) and noise (the wave
// with a random height added to every point, as measured data has).
#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace bench {

enum class Relief { Smooth, Ripple, Noisy };

inline const char* ReliefName(Relief relief) {
  return relief == Relief::Smooth ? "smooth" : relief == Relief::Ripple ? "ripple" : "noisy";
}

struct SurfaceArrays {
  int n = 0;
  double spacing = 0;
  std::vector<double> points;   // face set
  std::vector<std::int32_t> faces;
  std::vector<double> heights;  // elevation grid
  std::vector<double> colors;
};

inline SurfaceArrays MakeSurfaceArrays(bool faceSet, int n, Relief relief = Relief::Smooth) {
  SurfaceArrays s;
  s.n = n;
  s.spacing = 40.0 / (n - 1);
  const auto count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  (faceSet ? s.points : s.heights).reserve(faceSet ? 3 * count : count);
  s.colors.reserve(3 * count);
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double x = i * s.spacing - 20, z = j * s.spacing - 20;
      const double r = std::sqrt(x * x + z * z);
      double h = r == 0 ? 25 * std::sin(0.5) : 25 * std::sin(r / 2) / r;
      if (relief == Relief::Ripple) h = 3 * std::sin(4 * r) + std::sin(1.7 * x) * std::cos(2.3 * z);
      if (relief == Relief::Noisy) h += noise(random);
      if (faceSet) s.points.insert(s.points.end(), {x, h, z});
      else s.heights.push_back(h);
      s.colors.insert(s.colors.end(), {double(i + j) / (2 * n), double(j) / n, 1 - double(i) / n});
    }
  }
  if (faceSet) {
    s.faces.reserve(8 * static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(n - 1));
    for (int i = 0; i + 1 < n; ++i) {
      for (int j = 0; j + 1 < n; ++j) {
        const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
        s.faces.insert(s.faces.end(), {a, b, d, -1, a, d, c, -1});
      }
    }
  }
  return s;
}

}  // namespace bench
