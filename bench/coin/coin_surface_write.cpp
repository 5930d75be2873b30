// The coloured surface of the surface example, built from the caller's arrays
// and written with Coin3D, as a yardstick for how fast our own writer is.
//
//   coin_surface_write ifs|grid N OUT.wrl [PRECISION]
//
// Prints the CPU time of this thread for building and for writing.
#include <Inventor/SoDB.h>
#include <Inventor/SoOutput.h>
#include <Inventor/VRMLnodes/SoVRMLColor.h>
#include <Inventor/VRMLnodes/SoVRMLCoordinate.h>
#include <Inventor/VRMLnodes/SoVRMLElevationGrid.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedFaceSet.h>
#include <Inventor/VRMLnodes/SoVRMLShape.h>
#include <Inventor/actions/SoWriteAction.h>

#include <time.h>

#include "SurfaceArrays.h"
#include "ThreadSeconds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Coin's fields hold floats: the caller's doubles are converted as they are
// copied in, which is part of building with Coin.
SoVRMLColor* Colors(const bench::SurfaceArrays& s) {
  auto* colors = new SoVRMLColor;
  // The array holds r, g, b in turn, so a 3 x 3 grid's 27 doubles make 9 colors.
  const int count = static_cast<int>(s.colors.size() / 3);
  // Sizing comes first: startEditing hands out a pointer into the field's own storage, and the
  // loop writes count entries through it.
  colors->color.setNum(count);
  SbColor* values = colors->color.startEditing();
  for (int k = 0; k < count; ++k)
    values[k].setValue(static_cast<float>(s.colors[3 * k]), static_cast<float>(s.colors[3 * k + 1]),
                       static_cast<float>(s.colors[3 * k + 2]));
  // Ends the direct edit and notifies the field's owner of the change, once rather than per color.
  colors->color.finishEditing();
  return colors;
}

// Returns the shape with no reference taken, so the caller must ref it. The fields hold references
// to the coordinate, color and geometry nodes, which therefore live as long as the shape.
SoNode* IndexedFaceSetSurface(const bench::SurfaceArrays& s) {
  auto* points = new SoVRMLCoordinate;
  const int count = static_cast<int>(s.points.size() / 3);
  points->point.setNum(count);
  SbVec3f* p = points->point.startEditing();
  for (int k = 0; k < count; ++k)
    p[k].setValue(static_cast<float>(s.points[3 * k]), static_cast<float>(s.points[3 * k + 1]),
                  static_cast<float>(s.points[3 * k + 2]));
  points->point.finishEditing();
  auto* faces = new SoVRMLIndexedFaceSet;
  faces->coord = points;
  faces->color = Colors(s);
  faces->solid = FALSE;
  // The indices go in as they are, each triangle closed by -1: N = 2 gives 0, 1, 3, -1, 0, 3, 2,
  // -1.
  faces->coordIndex.setValues(0, static_cast<int>(s.faces.size()), s.faces.data());
  auto* shape = new SoVRMLShape;
  shape->geometry = faces;
  return shape;
}

// Only heights are stored here; x and z follow from the dimensions and spacing, so N = 2 takes 4
// floats where the face set takes 12.
SoNode* ElevationGridSurface(const bench::SurfaceArrays& s) {
  auto* grid = new SoVRMLElevationGrid;
  grid->xDimension = s.n;
  grid->zDimension = s.n;
  grid->xSpacing = static_cast<float>(s.spacing);
  grid->zSpacing = static_cast<float>(s.spacing);
  const int count = static_cast<int>(s.heights.size());
  grid->height.setNum(count);
  float* h = grid->height.startEditing();
  for (int k = 0; k < count; ++k) h[k] = static_cast<float>(s.heights[k]);
  grid->height.finishEditing();
  grid->color = Colors(s);
  grid->solid = FALSE;
  auto* shape = new SoVRMLShape;
  shape->geometry = grid;
  return shape;
}

int Usage() {
  std::fprintf(stderr, "usage: coin_surface_write ifs|grid N OUT.wrl [PRECISION]   (N >= 2)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return Usage();
  const int precision = argc == 5 ? std::atoi(argv[4]) : 2;
  const std::string_view kind = argv[1];
  const long n = std::strtol(argv[2], nullptr, 10);
  // Text that is no number parses as 0 and is refused here too. N = 1 would divide by zero in the
  // spacing, 40 / (N - 1).
  if ((kind != "ifs" && kind != "grid") || n < 2 || n > 20000) return Usage();
  const int size = static_cast<int>(n);

  // Coin must be initialized before any of its nodes is created.
  SoDB::init();
  // Made before the clock starts, so computing the surface does not count as building.
  const bench::SurfaceArrays arrays = bench::MakeSurfaceArrays(kind == "ifs", size);
  const double buildStart = bench::ThreadSeconds();
  SoNode* root = kind == "ifs" ? IndexedFaceSetSurface(arrays) : ElevationGridSurface(arrays);
  // A new node has a count of zero, and applying an action refs and unrefs its root; without this
  // reference the write would delete the scene.
  root->ref();
  const double buildSeconds = bench::ThreadSeconds() - buildStart;

  const double writeStart = bench::ThreadSeconds();
  {
    // Opening, closing and destroying the output all fall within the measured write time.
    SoOutput out;
    if (!out.openFile(argv[3])) {
      std::fprintf(stderr, "coin_surface_write: cannot open %s\n", argv[3]);
      return 1;
    }
    out.setHeaderString("#VRML V2.0 utf8");
    out.setFloatPrecision(precision);
    SoWriteAction write(&out);
    write.apply(root);
    out.closeFile();
  }
  const double writeSeconds = bench::ThreadSeconds() - writeStart;
  // Drops the last reference and frees the whole scene, after both times are taken.
  root->unref();

  const double vertices = static_cast<double>(size) * size;
  std::printf("kind=%s N=%d vertices=%.0f build_cpu_s=%.4f save_cpu_s=%.4f total_cpu_s=%.4f\n", argv[1], size,
              vertices, buildSeconds, writeSeconds, buildSeconds + writeSeconds);
  return 0;
}
