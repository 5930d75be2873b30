#pragma once
// The colored surface of an N x N grid (height 25 sin(r/2)/r, a color per
// point) as the arrays a caller would hold: x, y, z points, r, g, b colors,
// face indices of two triangles per cell, and the heights alone for a grid.
// Both the library's and Coin3D's benchmarks start from these.
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

struct SurfaceArrays {
  int n = 0;
  double spacing = 0;
  std::vector<double> points;   // face set
  std::vector<std::int32_t> faces;
  std::vector<double> heights;  // elevation grid
  std::vector<double> colors;
};

inline SurfaceArrays MakeSurfaceArrays(bool faceSet, int n) {
  SurfaceArrays s;
  s.n = n;
  s.spacing = 40.0 / (n - 1);
  const auto count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  (faceSet ? s.points : s.heights).reserve(faceSet ? 3 * count : count);
  s.colors.reserve(3 * count);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double x = i * s.spacing - 20, z = j * s.spacing - 20;
      const double r = std::sqrt(x * x + z * z);
      const double h = r == 0 ? 25 * std::sin(0.5) : 25 * std::sin(r / 2) / r;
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
