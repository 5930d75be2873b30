// 3D surface (triangles): the samples of the surface examples as a face set
// with one triangle per grid cell, so the other half of each cell stays open.
#include "SceneBuilders.h"
#include "SceneParts.h"

namespace KelScenes {

using namespace KelVrmlA;

void BuildSurfaceTriangles(TKelVRMLFile& file) {
  file.Clear();
  AddSurfaceFrame(file);

  TVrmlShape* surface = file.AddShape();
  TKelVRMLGeometry* faces = surface->GetGeometry();
  faces->SetKind(TVrmlGeometryKind::IndexedFaceSet);
  faces->ColorPerVertex = true;
  faces->Solid = false;  // seen from below as well

  ForEachSurfaceSample([&](const SurfaceSample& s) {
    faces->GetCoord()->GetPoint()->Add(s.u, s.height, s.v);
    faces->GetColor()->GetColor()->Add(s.red, s.green, s.blue);
  });

  // Cell (a, b): its corner (u, v), then (u, v + 1), then (u + 1, v).
  constexpr int cells = SurfaceSide - 1;
  for (int a = 0; a < cells; ++a) {
    for (int b = 0; b < cells; ++b) {
      const int corner = SurfaceSide * a + b;
      faces->GetCoordIndex()->Add(corner);
      faces->GetCoordIndex()->Add(corner + 1);
      faces->GetCoordIndex()->Add(corner + SurfaceSide);
      faces->GetCoordIndex()->Add(-1);
    }
  }
}

}  // namespace KelScenes
