// Builds the colored surface of an N x N grid through the library and saves
// it, as an IndexedFaceSet (two triangles per cell) or an ElevationGrid:
//   kelvrml_surface_write ifs|grid N OUT|none [copy|borrow [PRECISION [1|2]]]
// The lists are filled in bulk from arrays (copy, the default) or read the
// caller's arrays in place (borrow; the arrays are made before the clock
// starts, as a caller holds them already). OUT's name chooses the encoding
// and compression (.wrl, .x3dv, .x3d, .gz). PRECISION (default 2) sets the
// digits; 1 keeps the save on one thread, 2 (the default) lets long lists
// use a second one. Prints the CPU time of this thread for building and for
// saving, and the save's wall time; run it under /usr/bin/time -v for the
// peak memory.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Surface.h"
#include "ThreadSeconds.h"

using namespace KelVrmlA;

int main(int argc, char** argv) {
  const bool borrow = argc >= 5 && std::strcmp(argv[4], "borrow") == 0;
  if (argc < 4 || argc > 7 || (std::strcmp(argv[1], "ifs") != 0 && std::strcmp(argv[1], "grid") != 0) ||
      (argc >= 5 && !borrow && std::strcmp(argv[4], "copy") != 0)) {
    std::fprintf(stderr, "usage: %s ifs|grid N OUT|none [copy|borrow [PRECISION [1|2]]]\n", argv[0]);
    return 2;
  }
  const int precision = argc >= 6 ? std::atoi(argv[5]) : 2;
  const bool secondThread = argc < 7 || std::strcmp(argv[6], "1") != 0;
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
  const auto wallStart = std::chrono::steady_clock::now();
  // "none" measures the model alone, for the peak memory of saving.
  if (std::strcmp(argv[3], "none") != 0) {
    TVrmlWriteOptions options = TVrmlWriteOptions::ForFileName(argv[3]);
    options.Precision = precision;
    options.SecondThread = secondThread;
    file.SaveToFile(argv[3], options);
  }
  const double saved = bench::ThreadSeconds();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  std::printf("kind=%s lists=%s N=%d precision=%d threads=%d vertices=%zu build_cpu_s=%.4f save_cpu_s=%.4f "
              "total_cpu_s=%.4f save_wall_s=%.4f\n",
              argv[1], borrow ? "borrow" : "copy", n, precision, secondThread ? 2 : 1, count, built - start,
              saved - built, saved - start, wall);
  return 0;
}
