// The three prebuilt samples under "Other samples". The build writes them to
// vrml101.wrl .. vrml103.wrl; unlike the examples they are never rebuilt by
// the window, so they carry no randomness.
#include <algorithm>
#include <cmath>

#include "SceneBuilders.h"
#include "SceneParts.h"

namespace KelScenes {

using namespace KelVrmlA;

namespace {

// The orientation of a viewpoint at `from` looking at `to`, with +Y kept up:
// a turn about Y (yaw) after a tilt about X (pitch), as one axis and angle.
AxisAngle LookAt(Vec3 from, Vec3 to) {
  const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double yaw = std::atan2(-dx, -dz);
  const double pitch = std::asin(dy / length);
  const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
  const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
  // Quaternion product (yaw) * (pitch).
  const double w = cy * cp, x = cy * sp, y = sy * cp, z = -sy * sp;
  const double sine = std::sqrt(x * x + y * y + z * z);
  if (sine < 1e-12) return {0, 0, 1, 0};
  return {x / sine, y / sine, z / sine, 2 * std::atan2(sine, w)};
}

// Blue through cyan, green and yellow to red for t from 0 to 1.
void AddHeatColor(TKelVRMLMFColor* colors, double t) {
  auto channel = [t](double center) {
    return std::clamp(1.5 - std::fabs(4 * t - center), 0.0, 1.0);
  };
  colors->Add(channel(3), channel(2), channel(1));
}

// Four views on the origin, the white sky and the axes of the examples.
void AddSampleFrame(TKelVRMLFile& file, Vec3 obliqueFrom, Vec3 target) {
  SetViewpoint(file.AddViewpoint(), obliqueFrom, LookAt(obliqueFrom, target), "Oblique");
  SetViewpoint(file.AddViewpoint(), {target.x, target.y, 70}, {0, 0, 1, 0}, "Front");
  SetViewpoint(file.AddViewpoint(), {70, target.y, target.z}, {0, 1, 0, HalfPi}, "Side");
  SetViewpoint(file.AddViewpoint(), {target.x, 70, target.z}, {1, 0, 0, -HalfPi}, "Top");
  AddWhiteSky(file);
  AddAxes(file, 20, 20);
}

// Makes the shape black lines, reusing the axes' appearance.
TKelVRMLGeometry* MakeBlackLines(TVrmlShape* lines) {
  lines->GetAppearance()->SetRawText("USE blackline");
  TKelVRMLGeometry* geometry = lines->GetGeometry();
  geometry->SetKind(TVrmlGeometryKind::IndexedLineSet);
  return geometry;
}

TKelVRMLGeometry* AddColoredFaces(TKelVRMLFile& file) {
  TKelVRMLGeometry* faces = file.AddShape()->GetGeometry();
  faces->SetKind(TVrmlGeometryKind::IndexedFaceSet);
  faces->ColorPerVertex = true;
  faces->Solid = false;
  faces->CreaseAngle = 1.5;  // shade smoothly across the samples
  return faces;
}

void AddQuad(TKelVRMLMFInt32* index, int a, int b, int c, int d) {
  for (int corner : {a, b, c, d, -1}) index->Add(corner);
}

}  // namespace

// A damped wave running along a line, sampled over 4 seconds (along X) at 31
// places 1 unit apart (along Z); the height is the signal, the color follows
// it, so the crests show as diagonal ridges that flatten with time.
void BuildSample3DSignal(TKelVRMLFile& file) {
  file.Clear();
  AddSampleFrame(file, {40, 32, 44}, {0, 0, 0});

  constexpr int times = 81, places = 31;
  constexpr double amplitude = 7, frequency = 0.6, wavelength = 12;
  TKelVRMLGeometry* surface = AddColoredFaces(file);
  for (int j = 0; j < places; ++j) {
    for (int i = 0; i < times; ++i) {
      const double t = i * 0.05;
      const double s =
          amplitude * std::exp(-0.35 * t) * std::sin(2 * Pi * (frequency * t - j / wavelength));
      surface->GetCoord()->GetPoint()->Add(-20 + 10 * t, s, -15 + j);
      AddHeatColor(surface->GetColor()->GetColor(), (s / amplitude + 1) / 2);
    }
  }
  for (int j = 0; j + 1 < places; ++j) {
    for (int i = 0; i + 1 < times; ++i) {
      const int n = j * times + i;
      AddQuad(surface->GetCoordIndex(), n, n + times, n + times + 1, n + 1);
    }
  }
}

// A signal along a helix of five turns about Y: a colored ribbon from the
// helix out to the signal, with the helix and the signal drawn as lines.
void BuildSampleSpiralSignal(TKelVRMLFile& file) {
  file.Clear();
  AddSampleFrame(file, {45, 28, 45}, {0, 0, 0});

  constexpr int samples = 401;
  constexpr double radius = 12, amplitude = 4, turns = 5;
  TKelVRMLGeometry* ribbon = AddColoredFaces(file);
  TVrmlCoordinate* spiral = ribbon->GetCoord();
  spiral->DefName = "spiral";
  // Points 0..400 lie on the helix, points 401..801 on the signal.
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < samples; ++k) {
      const double angle = 2 * Pi * turns * k / (samples - 1);
      const double s = amplitude * std::sin(8 * angle) * std::exp(-angle / (2 * Pi * turns));
      const double r = side == 0 ? radius : radius + s;
      spiral->GetPoint()->Add(r * std::cos(angle), -15 + 30.0 * k / (samples - 1),
                              r * std::sin(angle));
      AddHeatColor(ribbon->GetColor()->GetColor(), (s / amplitude + 1) / 2);
    }
  }
  for (int k = 0; k + 1 < samples; ++k)
    AddQuad(ribbon->GetCoordIndex(), k, k + 1, samples + k + 1, samples + k);

  TKelVRMLGeometry* lines = MakeBlackLines(file.AddShape());
  lines->GetCoord()->SetRawText("USE spiral");
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < samples; ++k) lines->GetCoordIndex()->Add(side * samples + k);
    lines->GetCoordIndex()->Add(-1);
  }
}

// A quarter of a square plate with a round hole, pulled along X, meshed with
// quadrilaterals that grow away from the hole. Each node is colored by the
// hoop stress of an infinite plate at its place (Kirsch: -1 to 3 times the
// applied stress), and the element edges are drawn in black.
void BuildSampleFiniteElementGrid(TKelVRMLFile& file) {
  file.Clear();
  AddSampleFrame(file, {18, 2, 42}, {10, 10, 0});

  constexpr int rings = 8, spokes = 16;  // elements outward and around
  constexpr int perRing = spokes + 1;
  constexpr double hole = 5, side = 20;
  TKelVRMLGeometry* plate = AddColoredFaces(file);
  plate->CreaseAngle = 0;  // flat: nothing to smooth
  TVrmlCoordinate* nodes = plate->GetCoord();
  nodes->DefName = "nodes";
  for (int i = 0; i <= rings; ++i) {
    // Graded toward the hole, where the stress changes fastest.
    const double along = std::pow(static_cast<double>(i) / rings, 1.5);
    for (int j = 0; j <= spokes; ++j) {
      const double theta = HalfPi * j / spokes;
      // cos(pi/2) is 6E-17, not 0: the last spoke lies exactly on the Y axis.
      const double c = j == spokes ? 0 : std::cos(theta), s = std::sin(theta);
      const double hx = hole * c, hy = hole * s;
      // Where the ray at theta leaves the plate: its right or its top edge.
      const double bx = 2 * j <= spokes ? side : side * c / s;
      const double by = 2 * j <= spokes ? side * s / c : side;
      const double x = hx + (bx - hx) * along, y = hy + (by - hy) * along;
      nodes->GetPoint()->Add(x, y, 0);

      const double r2 = (hole * hole) / (x * x + y * y);
      const double hoop = 0.5 * (1 + r2) - 0.5 * (1 + 3 * r2 * r2) * std::cos(2 * std::atan2(y, x));
      AddHeatColor(plate->GetColor()->GetColor(), (hoop + 1) / 4);
    }
  }
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < spokes; ++j) {
      const int n = i * perRing + j;
      AddQuad(plate->GetCoordIndex(), n, n + perRing, n + perRing + 1, n + 1);
    }
  }

  // The edges a little in front of the plate, so they are not hidden by it.
  TVrmlTransform* front = file.AddTransform();
  front->GetTranslation()->SetValue(0, 0, 0.05);
  TKelVRMLGeometry* edges = MakeBlackLines(front->AddShape());
  edges->GetCoord()->SetRawText("USE nodes");
  for (int i = 0; i <= rings; ++i) {
    for (int j = 0; j <= spokes; ++j) edges->GetCoordIndex()->Add(i * perRing + j);
    edges->GetCoordIndex()->Add(-1);
  }
  for (int j = 0; j <= spokes; ++j) {
    for (int i = 0; i <= rings; ++i) edges->GetCoordIndex()->Add(i * perRing + j);
    edges->GetCoordIndex()->Add(-1);
  }
}

}  // namespace KelScenes
