// Builds the colored surface of an N x N grid through the library and saves
// it, as an IndexedFaceSet (two triangles per cell) or an ElevationGrid:
//   kelvrml_surface_write ifs|grid N OUT|none [copy|borrow]
// The lists are filled in bulk from arrays (copy, the default) or read the
// caller's arrays in place (borrow; the arrays are made before the clock
// starts, as a caller holds them already). OUT's name chooses the encoding
// and compression (.wrl, .x3dv, .x3d, .gz). Prints the CPU time of this
// thread for building and for saving; run it under /usr/bin/time -v for the
// peak memory.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Surface.h"
#include "ThreadSeconds.h"

using namespace KelVrmlA;

int main(int argc, char** argv) {
  const bool borrow = argc == 5 && std::strcmp(argv[4], "borrow") == 0;
  if (argc < 4 || argc > 5 || (std::strcmp(argv[1], "ifs") != 0 && std::strcmp(argv[1], "grid") != 0) ||
      (argc == 5 && !borrow && std::strcmp(argv[4], "copy") != 0)) {
    std::fprintf(stderr, "usage: %s ifs|grid N OUT|none [copy|borrow]\n", argv[0]);
    return 2;
  }
  const bool faceSet = std::strcmp(argv[1], "ifs") == 0;
  const int n = std::atoi(argv[2]);
  bench::SurfaceArrays arrays;
  if (borrow) arrays = bench::MakeSurfaceArrays(faceSet, n);
  const double start = bench::ThreadSeconds();

  KelVrmlA::TKelVRMLFile file;
  if (borrow)
    bench::BuildBorrowedSurface(file, faceSet, arrays);
  else
    bench::BuildSurface(file, faceSet, n);
  const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  const double built = bench::ThreadSeconds();
  // "none" measures the model alone, for the peak memory of saving.
  if (std::strcmp(argv[3], "none") != 0) file.SaveToFile(argv[3], TVrmlWriteOptions::ForFileName(argv[3]));
  const double saved = bench::ThreadSeconds();

  std::printf("kind=%s lists=%s N=%d vertices=%zu build_cpu_s=%.4f save_cpu_s=%.4f total_cpu_s=%.4f\n", argv[1],
              borrow ? "borrow" : "copy", n, count,
              built - start, saved - built, saved - start);
  return 0;
}
