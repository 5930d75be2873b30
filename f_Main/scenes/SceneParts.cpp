/*
 * Adds groups of ready-made nodes to a document so that several scene builders can share them, and
 * computes the numbers of one surface sample. AddSurfaceFrame combines the smaller helpers: it
 * adds four viewpoints through SetViewpoint, then the sky, the axes and a textured ball.
 * MakeSurfaceSample touches no document and depends on its two arguments alone.
 */
#include "SceneParts.h"

#include <cmath>

namespace KelScenes {

using namespace KelVrmlA;

void SetViewpoint(TVrmlViewpoint* viewpoint, Vec3 position, AxisAngle orientation,
                  const char* description) {
  viewpoint->GetPosition()->SetValue(position.x, position.y, position.z);
  viewpoint->GetOrientation()->SetValue(orientation.x, orientation.y, orientation.z,
                                        orientation.angle);
  viewpoint->Description = description;
  viewpoint->Jump = false;
}

void AddWhiteSky(TKelVRMLFile& file) { file.AddBackground()->GetSkyColor()->Add(1, 1, 1); }

void AddAxes(TKelVRMLFile& file, double length, double arrowY) {
  TVrmlGroup* axes = file.AddGroup();
  TVrmlGroup* axis = axes->AddGroup();
  axis->DefName = "axis";

  TVrmlShape* line = axis->AddShape();
  TVrmlAppearance* black = line->GetAppearance();
  black->DefName = "blackline";
  black->GetMaterial()->DiffuseColor.SetValue(0, 0, 0);
  black->GetMaterial()->EmissiveColor.SetValue(0, 0, 0);
  TKelVRMLGeometry* lineGeometry = line->GetGeometry();
  lineGeometry->SetKind(TVrmlGeometryKind::IndexedLineSet);
  lineGeometry->GetCoord()->GetPoint()->Add(0, -length, 0);
  lineGeometry->GetCoord()->GetPoint()->Add(0, length, 0);
  lineGeometry->GetCoordIndex()->Add(0);
  lineGeometry->GetCoordIndex()->Add(1);

  TVrmlTransform* arrow = axis->AddTransform();
  arrow->GetTranslation()->SetValue(0, arrowY, 0);
  TVrmlShape* head = arrow->AddShape();
  // Reuses the line's appearance by name, so the shape that defines "blackline" has to come
  // earlier in the written text.
  head->GetAppearance()->SetRawText("USE blackline");
  head->GetGeometry()->SetKind(TVrmlGeometryKind::Cone);
  head->GetGeometry()->Radius = 0.5;

  // The Y axis turned onto Z, then onto X.
  TVrmlTransform* toZ = axes->AddTransform();
  toZ->GetRotation()->SetValue(1, 0, 0, HalfPi);
  toZ->AddShape()->SetRawText("USE axis");
  TVrmlTransform* toX = axes->AddTransform();
  // The angle must be negative: a turn of -90° about Z takes (0, 1, 0) to (1, 0, 0), while +90°
  // would point the arrow at -X.
  toX->GetRotation()->SetValue(0, 0, 1, -HalfPi);
  toX->AddShape()->SetRawText("USE axis");
}

void AddSurfaceFrame(TKelVRMLFile& file) {
  // -π/6 as the double nearest to it; std::numbers::pi / 6 is one ulp off.
  constexpr double minusSixthPi = -0.5235987755982989;
  TVrmlTransform* tilted = file.AddTransform();
  tilted->GetRotation()->SetValue(1, 1, 1, minusSixthPi);
  SetViewpoint(tilted->AddViewpoint(), {0, 10, 80}, {0, 0, 0, 0}, "Z");

  SetViewpoint(file.AddViewpoint(), {-80, 0, 0}, {0, 1, 0, -HalfPi}, "X");

  TVrmlTransform* turned = file.AddTransform();
  turned->GetRotation()->SetValue(0, 0, 1, -HalfPi);
  // The parent's turn carries (-80, 0, 0) to (0, 80, 0), so this camera looks down the Y axis at
  // the origin.
  SetViewpoint(turned->AddViewpoint(), {-80, 0, 0}, {0, 1, 0, -HalfPi}, "Y");

  SetViewpoint(file.AddViewpoint(), {0, 0, -50}, {0, 1, 0, Pi}, "Z1");

  AddWhiteSky(file);
  AddAxes(file, 20, 20);

  TVrmlShape* ball = file.AddShape();
  ball->GetAppearance()->GetTexture()->Url = "kel_logo2.gif";
  ball->GetGeometry()->SetKind(TVrmlGeometryKind::Sphere);
  ball->GetGeometry()->Radius = 1;
}

// With u and v within -20 to 20, red stays within 0 to 0.8 and green and blue within 0 to about
// 0.89. For u = 3, v = 4, r is 5, the height is 25 sin(2.5) / 5, about 2.99, and red is 0.47.
SurfaceSample MakeSurfaceSample(int u, int v) {
  double r = std::sqrt(static_cast<double>(u * u + v * v));
  if (r == 0) r = 1;  // the wave's limit at the center would be 12.5; the examples use r = 1
  return SurfaceSample{
      .u = u,
      .v = v,
      .height = 25 * std::sin(r / 2) / r,
      .red = (u + v + 40) / 100.0,
      .green = (v + 20) / 45.0,
      .blue = (20 - u) / 45.0,
  };
}

}  // namespace KelScenes
