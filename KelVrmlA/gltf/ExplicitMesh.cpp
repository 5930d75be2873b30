/*
 * Derives a mesh's counts, flags and bounds from its filled arrays, so anything added after Finish
 * goes uncounted, and scales vectors to unit length.
 */
#include "gltf/ExplicitMesh.h"

#include <cmath>

namespace KelVrmlA::gltf {

void ExplicitMesh::Finish() {
  VertexCount = Positions.size() / 3;
  IndexCount = Indices.size();
  HasNormals = !Normals.empty();
  HasColors = !Colors.empty();
  HasTexCoords = !TexCoords.empty();
  Bounds bounds;
  for (std::size_t i = 0; i + 2 < Positions.size(); i += 3) bounds.Add(Positions[i], Positions[i + 1], Positions[i + 2]);
  bounds.SetOn(*this);
}

Vec3 Normalized(Vec3 v) {
  const double length = std::sqrt(Dot(v, v));
  // Negated so that a NaN length also gives 0 0 0.
  if (!(length > 1e-300)) return {};
  return v * (1 / length);
}

}  // namespace KelVrmlA::gltf
