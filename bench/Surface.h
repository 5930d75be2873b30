#pragma once
// The colored surface of an N x N grid (height 25 sin(r/2)/r, a color per
// point), as an IndexedFaceSet of two triangles per cell or as an
// ElevationGrid: copied into the lists, which are reserved whole and filled a
// row at a time so that no copy of the whole surface exists outside the
// library, or borrowed from the caller's arrays.
#include <cmath>
#include <cstdint>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"
#include "SurfaceArrays.h"

namespace bench {

inline void BuildSurface(KelVrmlA::TKelVRMLFile& file, bool faceSet, int n) {
  using namespace KelVrmlA;
  TKelVRMLGeometry* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(faceSet ? TVrmlGeometryKind::IndexedFaceSet : TVrmlGeometryKind::ElevationGrid);
  geometry->Solid = false;
  TKelVRMLMFColor* colors = geometry->GetColor()->GetColor();
  TKelVrmlMFVec3F* points = faceSet ? geometry->GetCoord()->GetPoint() : nullptr;
  TKelVRMLMFFloat* heights = faceSet ? nullptr : geometry->GetHeight();
  colors->Reserve(n * n);
  if (faceSet) points->Reserve(n * n);
  else heights->Reserve(n * n);

  std::vector<double> rowColors, rowValues;
  const double step = 40.0 / (n - 1);
  for (int i = 0; i < n; ++i) {
    rowColors.clear();
    rowValues.clear();
    for (int j = 0; j < n; ++j) {
      const double x = i * step - 20, z = j * step - 20;
      const double r = std::sqrt(x * x + z * z);
      const double h = r == 0 ? 25 * std::sin(0.5) : 25 * std::sin(r / 2) / r;
      if (faceSet) rowValues.insert(rowValues.end(), {x, h, z});
      else rowValues.push_back(h);
      rowColors.insert(rowColors.end(), {double(i + j) / (2 * n), double(j) / n, 1 - double(i) / n});
    }
    colors->AddRange(rowColors);
    if (faceSet) points->AddRange(rowValues);
    else heights->AddRange(rowValues);
  }
  if (faceSet) {
    TKelVRMLMFInt32* index = geometry->GetCoordIndex();
    index->Reserve(8 * (n - 1) * (n - 1));
    std::vector<std::int32_t> rowIndex;
    for (int i = 0; i + 1 < n; ++i) {
      rowIndex.clear();
      for (int j = 0; j + 1 < n; ++j) {
        const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
        rowIndex.insert(rowIndex.end(), {a, b, d, -1, a, d, c, -1});
      }
      index->AddRange(rowIndex);
    }
  } else {
    geometry->XDimension = geometry->ZDimension = n;
    geometry->XSpacing = geometry->ZSpacing = step;
  }
}

// The same surface reading the caller's arrays in place.
inline void BuildBorrowedSurface(KelVrmlA::TKelVRMLFile& file, bool faceSet, const SurfaceArrays& arrays) {
  using namespace KelVrmlA;
  TKelVRMLGeometry* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(faceSet ? TVrmlGeometryKind::IndexedFaceSet : TVrmlGeometryKind::ElevationGrid);
  geometry->Solid = false;
  geometry->GetColor()->GetColor()->Borrow(arrays.colors);
  if (faceSet) {
    geometry->GetCoord()->GetPoint()->Borrow(arrays.points);
    geometry->GetCoordIndex()->Borrow(arrays.faces);
  } else {
    geometry->GetHeight()->Borrow(arrays.heights);
    geometry->XDimension = geometry->ZDimension = arrays.n;
    geometry->XSpacing = geometry->ZSpacing = arrays.spacing;
  }
}

}  // namespace bench
