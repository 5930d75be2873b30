#pragma once
// Pieces that several scenes share: viewpoints, the black coordinate axes,
// and the frame and samples of the three surface examples.

#include <numbers>

#include "KelVrmlA/KelVrmlA.h"

namespace KelScenes {

using KelVrmlA::TKelVRMLFile;
using KelVrmlA::TVrmlViewpoint;

inline constexpr double Pi = std::numbers::pi;
inline constexpr double HalfPi = std::numbers::pi / 2;

struct Vec3 {
  double x, y, z;
};
struct AxisAngle {
  double x, y, z, angle;
};

// Sets position, orientation and description; jumping is off so that
// switching viewpoints in a viewer does not animate.
void SetViewpoint(TVrmlViewpoint* viewpoint, Vec3 position, AxisAngle orientation,
                  const char* description);

// A white sky, the only background field the examples set.
void AddWhiteSky(TKelVRMLFile& file);

// The black axes: a group "axis" (the Y axis from -length to length with a
// cone arrow head at arrowY) defined once and reused, rotated, for Z and X.
void AddAxes(TKelVRMLFile& file, double length, double arrowY);

// The frame of the surface examples: four viewpoints, the white sky, axes of
// length 20 and a textured unit sphere at the origin. The document is not
// cleared here: each builder clears it itself.
void AddSurfaceFrame(TKelVRMLFile& file);

// The 41 x 41 samples of the damped radial wave that the surface examples draw.
struct SurfaceSample {
  int u, v;       // grid indexes, -20 to 20
  double height;  // 25 sin(r/2) / r, with r = 1 at the center
  double red, green, blue;
};

inline constexpr int SurfaceHalfWidth = 20;
inline constexpr int SurfaceSide = 2 * SurfaceHalfWidth + 1;  // 41
inline constexpr int SurfaceSampleCount = SurfaceSide * SurfaceSide;

SurfaceSample MakeSurfaceSample(int u, int v);

// Sample number k = 41 (u + 20) + (v + 20): its place in the sample order.
constexpr int SurfaceSampleNumber(int u, int v) {
  return SurfaceSide * (u + SurfaceHalfWidth) + (v + SurfaceHalfWidth);
}

// Visits every sample in the sample order: u outer, v inner, both rising.
template <class Visit>
void ForEachSurfaceSample(Visit&& visit) {
  for (int u = -SurfaceHalfWidth; u <= SurfaceHalfWidth; ++u) {
    for (int v = -SurfaceHalfWidth; v <= SurfaceHalfWidth; ++v) visit(MakeSurfaceSample(u, v));
  }
}

}  // namespace KelScenes
