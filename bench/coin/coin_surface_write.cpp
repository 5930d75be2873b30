// The coloured surface of the surface example, built and written with Coin3D,
// as a yardstick for how fast our own writer is.
//
//   coin_surface_write ifs|grid N OUT.wrl
//
// Prints the CPU time of this thread for building and for writing.
#include <Inventor/SoDB.h>
#include <Inventor/SoOutput.h>
#include <Inventor/VRMLnodes/SoVRMLColor.h>
#include <Inventor/VRMLnodes/SoVRMLCoordinate.h>
#include <Inventor/VRMLnodes/SoVRMLElevationGrid.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedFaceSet.h>
#include <Inventor/VRMLnodes/SoVRMLShape.h>
#include <Inventor/VRMLnodes/SoVRMLTransform.h>
#include <Inventor/actions/SoWriteAction.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The grid spans -kHalfSpan..kHalfSpan on x and z.
constexpr float kHalfSpan = 20.0f;

float Spacing(int n) { return 2.0f * kHalfSpan / static_cast<float>(n - 1); }

// Grid point i (along x) or j (along z), centred on 0.
float Offset(int index, int n) { return (static_cast<float>(index) - static_cast<float>(n - 1) / 2.0f) * Spacing(n); }

float Height(float x, float z) {
  float r = std::sqrt(x * x + z * z);
  if (r == 0.0f) r = 1.0f;  // the peak: 25 sin(0.5)
  return 25.0f * std::sin(r / 2.0f) / r;
}

SbColor PointColor(int i, int j, int n) {
  const auto fn = static_cast<float>(n);
  return {static_cast<float>(i + j) / (2.0f * fn), static_cast<float>(j) / fn, 1.0f - static_cast<float>(i) / fn};
}

SoVRMLColor* Colors(int n) {
  auto* colors = new SoVRMLColor;
  colors->color.setNum(n * n);
  SbColor* values = colors->color.startEditing();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) values[j * n + i] = PointColor(i, j, n);
  colors->color.finishEditing();
  return colors;
}

// Two triangles per cell, 8 indices with the -1 ends.
SoNode* IndexedFaceSetSurface(int n) {
  auto* points = new SoVRMLCoordinate;
  points->point.setNum(n * n);
  SbVec3f* p = points->point.startEditing();
  for (int j = 0; j < n; ++j) {
    const float z = Offset(j, n);
    for (int i = 0; i < n; ++i) {
      const float x = Offset(i, n);
      p[j * n + i].setValue(x, Height(x, z), z);
    }
  }
  points->point.finishEditing();

  auto* faces = new SoVRMLIndexedFaceSet;
  faces->coord = points;
  faces->color = Colors(n);
  faces->colorPerVertex = TRUE;
  faces->solid = FALSE;  // seen from below too
  faces->coordIndex.setNum(8 * (n - 1) * (n - 1));
  int32_t* index = faces->coordIndex.startEditing();
  for (int j = 0; j + 1 < n; ++j) {
    for (int i = 0; i + 1 < n; ++i) {
      const int32_t a = j * n + i;
      const int32_t b = a + 1;
      const int32_t c = a + n + 1;
      const int32_t d = a + n;
      for (int32_t v : {a, d, c, -1, a, c, b, -1}) *index++ = v;
    }
  }
  faces->coordIndex.finishEditing();

  auto* shape = new SoVRMLShape;
  shape->geometry = faces;
  return shape;
}

// The grid starts at its corner, so a Transform centres it like the face set.
SoNode* ElevationGridSurface(int n) {
  auto* grid = new SoVRMLElevationGrid;
  grid->xDimension = n;
  grid->zDimension = n;
  grid->xSpacing = Spacing(n);
  grid->zSpacing = Spacing(n);
  grid->height.setNum(n * n);
  float* h = grid->height.startEditing();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) h[j * n + i] = Height(Offset(i, n), Offset(j, n));
  grid->height.finishEditing();
  grid->color = Colors(n);
  grid->colorPerVertex = TRUE;
  grid->solid = FALSE;

  auto* shape = new SoVRMLShape;
  shape->geometry = grid;
  auto* centred = new SoVRMLTransform;
  centred->translation.setValue(-kHalfSpan, 0.0f, -kHalfSpan);
  centred->addChild(shape);
  return centred;
}

// CPU time of this thread, as the library's benchmark measures it.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

int Usage() {
  std::fprintf(stderr, "usage: coin_surface_write ifs|grid N OUT.wrl   (N >= 2)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string_view kind = argv[1];
  const long n = std::strtol(argv[2], nullptr, 10);
  if ((kind != "ifs" && kind != "grid") || n < 2 || n > 20000) return Usage();
  const int size = static_cast<int>(n);

  SoDB::init();
  const double buildStart = ThreadSeconds();
  SoNode* root = kind == "ifs" ? IndexedFaceSetSurface(size) : ElevationGridSurface(size);
  root->ref();
  const double buildSeconds = ThreadSeconds() - buildStart;

  const double writeStart = ThreadSeconds();
  {
    SoOutput out;
    if (!out.openFile(argv[3])) {
      std::fprintf(stderr, "coin_surface_write: cannot open %s\n", argv[3]);
      return 1;
    }
    out.setHeaderString("#VRML V2.0 utf8");
    out.setFloatPrecision(2);
    SoWriteAction write(&out);
    write.apply(root);
    out.closeFile();
  }
  const double writeSeconds = ThreadSeconds() - writeStart;
  root->unref();

  const double vertices = static_cast<double>(size) * size;
  std::printf("kind=%s N=%d vertices=%.0f build_cpu_s=%.4f save_cpu_s=%.4f total_cpu_s=%.4f\n", argv[1], size,
              vertices, buildSeconds, writeSeconds, buildSeconds + writeSeconds);
  return 0;
}
