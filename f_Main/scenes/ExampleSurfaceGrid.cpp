// 3D surface: the samples of the surface examples as an ElevationGrid, where
// the file holds only the heights and the viewer places the points itself.
#include "SceneBuilders.h"
#include "SceneParts.h"

namespace KelScenes {

using namespace KelVrmlA;

void BuildSurfaceGrid(TKelVRMLFile& file) {
  file.Clear();
  AddSurfaceFrame(file);

  TVrmlShape* surface = file.AddShape();
  TKelVRMLGeometry* grid = surface->GetGeometry();
  grid->SetKind(TVrmlGeometryKind::ElevationGrid);
  grid->ColorPerVertex = true;
  grid->Solid = false;
  grid->ZDimension = SurfaceSide;
  grid->XDimension = SurfaceSide;

  // The viewer puts height k at column k mod 41 (x = v + 20) and row k div 41
  // (z = u + 20), so the grid lies beside the origin with u and v exchanged;
  // its colors show the exchange, its heights are symmetric.
  ForEachSurfaceSample([&](const SurfaceSample& s) {
    grid->GetHeight()->Add(s.height);
    grid->GetColor()->GetColor()->Add(s.red, s.green, s.blue);
  });
}

}  // namespace KelScenes
