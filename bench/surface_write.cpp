// Builds the colored surface of an N x N grid through the library and saves
// it, as an IndexedFaceSet (two triangles per cell) or an ElevationGrid:
//   kelvrml_surface_write ifs|grid N OUT.wrl
// Prints the vertices per second of building and saving together; run it
// under /usr/bin/time -v for the peak memory.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KelVrmlA/KelVrmlA.h"

using namespace KelVrmlA;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "ifs") != 0 && std::strcmp(argv[1], "grid") != 0)) {
    std::fprintf(stderr, "usage: %s ifs|grid N OUT.wrl\n", argv[0]);
    return 2;
  }
  const bool faceSet = std::strcmp(argv[1], "ifs") == 0;
  const int n = std::atoi(argv[2]);
  const auto start = Clock::now();

  TKelVRMLFile file;
  TKelVRMLGeometry* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(faceSet ? TVrmlGeometryKind::IndexedFaceSet : TVrmlGeometryKind::ElevationGrid);
  geometry->Solid = false;
  TKelVRMLMFColor* colors = geometry->GetColor()->GetColor();
  colors->Reserve(n * n);
  TKelVrmlMFVec3F* points = faceSet ? geometry->GetCoord()->GetPoint() : nullptr;
  TKelVRMLMFFloat* heights = faceSet ? nullptr : geometry->GetHeight();
  if (faceSet) points->Reserve(n * n); else heights->Reserve(n * n);
  const double step = 40.0 / (n - 1);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double x = i * step - 20, z = j * step - 20;
      const double r = std::sqrt(x * x + z * z);
      const double h = r == 0 ? 25 * std::sin(0.5) : 25 * std::sin(r / 2) / r;
      if (faceSet) points->Add(x, h, z); else heights->Add(h);
      colors->Add(double(i + j) / (2 * n), double(j) / n, 1 - double(i) / n);
    }
  }
  if (faceSet) {
    TKelVRMLMFInt32* index = geometry->GetCoordIndex();
    index->Reserve(8 * (n - 1) * (n - 1));
    for (int i = 0; i + 1 < n; ++i) {
      for (int j = 0; j + 1 < n; ++j) {
        const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
        for (int k : {a, b, d, -1, a, d, c, -1}) index->Add(k);
      }
    }
  } else {
    geometry->XDimension = geometry->ZDimension = n;
    geometry->XSpacing = geometry->ZSpacing = step;
  }
  const auto built = Clock::now();
  file.SaveToFile(argv[3]);
  const auto saved = Clock::now();

  const double buildSeconds = std::chrono::duration<double>(built - start).count();
  const double saveSeconds = std::chrono::duration<double>(saved - built).count();
  const double vertices = double(n) * n;
  std::printf("%s N=%d vertices=%.0f build=%.3fs save=%.3fs vertices/s=%.0f\n", argv[1], n, vertices,
              buildSeconds, saveSeconds, vertices / (buildSeconds + saveSeconds));
  return 0;
}
