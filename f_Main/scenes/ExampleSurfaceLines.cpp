// 3D surface (lines): the damped radial wave 25 sin(r/2)/r on a 41 x 41
// grid, drawn as a colored wire mesh along both grid directions.
#include "SceneBuilders.h"
#include "SceneParts.h"

namespace KelScenes {

using namespace KelVrmlA;

void BuildSurfaceLines(TKelVRMLFile& file) {
  file.Clear();
  AddSurfaceFrame(file);

  TVrmlShape* surface = file.AddShape();
  surface->GetAppearance()->GetMaterial()->DiffuseColor.SetValue(1, 0, 0);
  surface->GetAppearance()->GetMaterial()->EmissiveColor.SetValue(0.5, 0, 0);
  TKelVRMLGeometry* mesh = surface->GetGeometry();
  mesh->SetKind(TVrmlGeometryKind::IndexedLineSet);

  // Points in sample order; the lines along Z (one per u) come with them.
  int counter = 0;
  ForEachSurfaceSample([&](const SurfaceSample& s) {
    mesh->GetCoord()->GetPoint()->Add(s.u, s.height, s.v);
    mesh->GetColor()->GetColor()->Add(s.red, s.green, s.blue);
    mesh->GetCoordIndex()->Add(counter++);
    if (s.v == SurfaceHalfWidth) mesh->GetCoordIndex()->Add(-1);
  });

  // Then the lines along X, one per v.
  for (int v = -SurfaceHalfWidth; v <= SurfaceHalfWidth; ++v) {
    for (int u = -SurfaceHalfWidth; u <= SurfaceHalfWidth; ++u)
      mesh->GetCoordIndex()->Add(SurfaceSampleNumber(u, v));
    mesh->GetCoordIndex()->Add(-1);
  }
}

}  // namespace KelScenes
