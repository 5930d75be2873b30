#pragma once
// The vertex data of a geometry node as VRML viewers draw it: faces,
// grids, lines, points and the tessellated primitives. Each returns nullptr
// where the node draws nothing, and throws EKelVrmlError, naming the node,
// for what no file could hold (an index that names no point).

#include <memory>

#include "KelVrmlA/VrmlGeometry.h"
#include "gltf/GltfDocument.h"

namespace KelVrmlA {
class TVrmlCoordinate;
class TVRMLColor;
}  // namespace KelVrmlA

namespace KelVrmlA::gltf {

struct GeometryNeeds {
  // Texture coordinates, as VRML makes them where the node has none.
  bool texCoords = false;
  // The node's Coordinate and Color nodes, a USE replaced by the node it
  // names; no color where a texture takes the colors' place.
  const TVrmlCoordinate* coord = nullptr;
  const TVRMLColor* color = nullptr;
};

std::unique_ptr<PrimitiveSource> MakeFaceSet(const TKelVRMLGeometry& geometry, GeometryNeeds needs);
std::unique_ptr<PrimitiveSource> MakeElevationGrid(const TKelVRMLGeometry& geometry, GeometryNeeds needs);
std::unique_ptr<PrimitiveSource> MakeLineSet(const TKelVRMLGeometry& geometry, GeometryNeeds needs);
std::unique_ptr<PrimitiveSource> MakePointSet(const TKelVRMLGeometry& geometry, GeometryNeeds needs);
// Box, Sphere, Cone, Cylinder and Extrusion.
std::unique_ptr<PrimitiveSource> MakeSolid(const TKelVRMLGeometry& geometry, GeometryNeeds needs);

// Whether the kind's faces are lit and textured (not lines or points).
bool HasFaces(TVrmlGeometryKind kind);

}  // namespace KelVrmlA::gltf
