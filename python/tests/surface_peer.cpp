// The colored surface that kelvrmla's add_surface() writes, built through the
// C++ API from the same arrays (raw float64 files), for the byte comparison
// of the tests and as the peer of the benchmark:
//
//   kelvrml_py_surface_peer grid|faces ROWS COLS SPACING HEIGHTS COLORS|- OUT PRECISION
//
// HEIGHTS holds ROWS x COLS heights, row by row; COLORS a color per point.
// Prints the CPU time of this thread from the arrays in memory to the file
// saved; run it under /usr/bin/time -v for the peak memory.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"
#include "ThreadSeconds.h"

using namespace KelVrmlA;

namespace {

std::vector<double> ReadNumbers(const char* path, std::size_t count) {
  std::vector<double> numbers(count);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(numbers.data()), static_cast<std::streamsize>(count * sizeof(double)));
  if (!in || in.peek() != EOF) {
    std::fprintf(stderr, "%s does not hold %zu numbers\n", path, count);
    std::exit(2);
  }
  return numbers;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9 || (std::strcmp(argv[1], "grid") != 0 && std::strcmp(argv[1], "faces") != 0)) {
    std::fprintf(stderr, "usage: %s grid|faces ROWS COLS SPACING HEIGHTS COLORS|- OUT PRECISION\n", argv[0]);
    return 2;
  }
  const bool grid = std::strcmp(argv[1], "grid") == 0;
  const int rows = std::atoi(argv[2]);
  const int cols = std::atoi(argv[3]);
  const double spacing = std::strtod(argv[4], nullptr);
  const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  const std::vector<double> heights = ReadNumbers(argv[5], count);
  const bool colored = std::strcmp(argv[6], "-") != 0;
  const std::vector<double> colors = colored ? ReadNumbers(argv[6], 3 * count) : std::vector<double>();
  const char* out = argv[7];

  const double start = bench::ThreadSeconds();
  TKelVRMLFile file;
  TVrmlShape* shape = file.AddShape();
  shape->GetAppearance()->GetMaterial();
  TKelVRMLGeometry* geometry = shape->GetGeometry();
  // Points and faces of the face set, made here as the module makes them.
  std::vector<double> points;
  std::vector<std::int32_t> faces;
  if (grid) {
    geometry->SetKind(TVrmlGeometryKind::ElevationGrid);
    geometry->Solid = false;
    geometry->XDimension = cols;
    geometry->ZDimension = rows;
    geometry->XSpacing = spacing;
    geometry->ZSpacing = spacing;
    geometry->GetHeight()->Borrow(heights);
  } else {
    geometry->SetKind(TVrmlGeometryKind::IndexedFaceSet);
    geometry->Solid = false;
    points.resize(3 * count);
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        double* p = &points[3 * (static_cast<std::size_t>(i) * cols + j)];
        p[0] = j * spacing;
        p[1] = heights[static_cast<std::size_t>(i) * cols + j];
        p[2] = i * spacing;
      }
    }
    geometry->GetCoord()->GetPoint()->Borrow(points);
    faces.reserve(8 * static_cast<std::size_t>(rows - 1) * (cols - 1));
    for (int i = 0; i + 1 < rows; ++i) {
      for (int j = 0; j + 1 < cols; ++j) {
        const std::int32_t a = i * cols + j, b = a + 1, c = a + cols, d = c + 1;
        faces.insert(faces.end(), {a, c, b, -1, b, c, d, -1});
      }
    }
    geometry->GetCoordIndex()->Borrow(faces);
  }
  if (colored) geometry->GetColor()->GetColor()->Borrow(colors);

  TVrmlWriteOptions options = TVrmlWriteOptions::ForFileName(out);
  options.Precision = std::atoi(argv[8]);
  file.SaveToFile(out, options);
  const double end = bench::ThreadSeconds();
  std::printf("kind=%s rows=%d cols=%d cpu_s=%.4f\n", argv[1], rows, cols, end - start);
  return 0;
}
