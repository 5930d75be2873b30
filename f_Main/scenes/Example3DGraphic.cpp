// 3D graphic: four viewpoints along the axes, a white sky, the black axes,
// a textured sphere that links to a web site, and a red space curve.
#include <cmath>

#include "SceneBuilders.h"
#include "SceneParts.h"

namespace KelScenes {

using namespace KelVrmlA;

void Build3DGraphic(TKelVRMLFile& file) {
  file.Clear();

  SetViewpoint(file.AddViewpoint(), {0, 0, 150}, {0, 0, 0, 0}, "Z");
  SetViewpoint(file.AddViewpoint(), {-150, 0, 50}, {0, 1, 0, -HalfPi}, "X");
  // "Y" is "X" turned a quarter round Z: it stands at (0, 150, 50) looking down.
  TVrmlTransform* turned = file.AddTransform();
  turned->GetRotation()->SetValue(0, 0, 1, -HalfPi);
  SetViewpoint(turned->AddViewpoint(), {-150, 0, 50}, {0, 1, 0, -HalfPi}, "Y");
  SetViewpoint(file.AddViewpoint(), {0, 0, -20}, {0, 1, 0, Pi}, "Z1");

  AddWhiteSky(file);
  AddAxes(file, 10, 9);

  // Clicking the sphere opens the site in a new browser window.
  TVrmlAnchor* link = file.AddAnchor();
  link->GetUrl()->Add("https://www.web3d.org/");
  link->GetParameter()->Add("target=_blanck");
  link->Description = "Quorvane site";
  TVrmlShape* ball = link->AddShape();
  ball->GetAppearance()->GetTexture()->Url = "kel_logo2.gif";
  ball->GetGeometry()->SetKind(TVrmlGeometryKind::Sphere);
  ball->GetGeometry()->Radius = 1;

  // One polyline through 101 points climbing along Z.
  TVrmlShape* curve = file.AddShape();
  curve->GetAppearance()->GetMaterial()->DiffuseColor.SetValue(1, 0, 0);
  curve->GetAppearance()->GetMaterial()->EmissiveColor.SetValue(1, 0, 0);
  TKelVRMLGeometry* line = curve->GetGeometry();
  line->SetKind(TVrmlGeometryKind::IndexedLineSet);
  for (int i = 0; i <= 100; ++i) {
    line->GetCoord()->GetPoint()->Add(5 * std::sin(0.1 * i), 5 * std::cos(0.5 * i), i);
    line->GetCoordIndex()->Add(i);
  }
}

}  // namespace KelScenes
