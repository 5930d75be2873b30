// Box, Sphere, Cone, Cylinder and Extrusion as triangles, with their normals
// and VRML's texture mapping: each Box face shows the whole image upright
// seen from outside; round sides wrap it once counterclockwise seen from
// above, starting at the back (-Z), t from bottom to top; caps show it as
// seen from outside with -Z (top) or +Z (bottom) up.

#include <cmath>
#include <numbers>

#include "KelVrmlA/VrmlErrors.h"
#include "gltf/ExplicitMesh.h"
#include "gltf/Geometry.h"

namespace KelVrmlA::gltf {

namespace {

// Fine enough that the outline of a sphere filling the view stays round.
constexpr int kSlices = 64;
constexpr int kStacks = 32;

class SolidBuilder {
 public:
  explicit SolidBuilder(bool texCoords) : texCoords_(texCoords), mesh_(std::make_unique<ExplicitMesh>()) {}

  std::uint32_t Vertex(Vec3 position, Vec3 normal, double s, double t) {
    const std::uint32_t index = mesh_->AddVertex(position);
    mesh_->AddNormal(normal);
    if (texCoords_) mesh_->AddTexCoord(s, t);
    return index;
  }
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { mesh_->AddTriangle(a, b, c); }

  // A flat face: center, its half extents along u and v (u x v faces out).
  void Quad(Vec3 center, Vec3 u, Vec3 v) {
    const Vec3 normal = Normalized(Cross(u, v));
    if (Dot(normal, normal) == 0) return;  // a side of a flat box
    const std::uint32_t a = Vertex(center - u - v, normal, 0, 0), b = Vertex(center + u - v, normal, 1, 0),
                        c = Vertex(center + u + v, normal, 1, 1), d = Vertex(center - u + v, normal, 0, 1);
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // A disc at height y facing up or down.
  void Cap(double radius, double y, bool up) {
    const Vec3 normal{0, up ? 1.0 : -1.0, 0};
    const std::uint32_t center = Vertex({0, y, 0}, normal, 0.5, 0.5);
    std::uint32_t previous = 0;
    for (int i = 0; i <= kSlices; ++i) {
      const Vec3 p = Around(i, radius, y);
      const std::uint32_t vertex = Vertex(p, normal, 0.5 + p.x / (2 * radius),
                                          up ? 0.5 - p.z / (2 * radius) : 0.5 + p.z / (2 * radius));
      if (i > 0) {
        if (up) Triangle(center, previous, vertex);
        else Triangle(center, vertex, previous);
      }
      previous = vertex;
    }
  }

  // Slice i's point on a circle: i = 0 at the back, turning counterclockwise
  // seen from above.
  static Vec3 Around(int i, double radius, double y) {
    const double angle = 2 * std::numbers::pi * i / kSlices;
    return {-radius * std::sin(angle), y, -radius * std::cos(angle)};
  }

  std::unique_ptr<PrimitiveSource> Done() {
    mesh_->Finish();
    if (mesh_->IndexCount == 0) return nullptr;
    return std::move(mesh_);
  }

 private:
  bool texCoords_;
  std::unique_ptr<ExplicitMesh> mesh_;
};

void Box(SolidBuilder& b, const TKelVrmlSFVec3F& size) {
  const double x = size.X / 2, y = size.Y / 2, z = size.Z / 2;
  b.Quad({0, 0, z}, {x, 0, 0}, {0, y, 0});    // front
  b.Quad({0, 0, -z}, {-x, 0, 0}, {0, y, 0});  // back
  b.Quad({x, 0, 0}, {0, 0, -z}, {0, y, 0});   // right
  b.Quad({-x, 0, 0}, {0, 0, z}, {0, y, 0});   // left
  b.Quad({0, y, 0}, {x, 0, 0}, {0, 0, -z});   // top
  b.Quad({0, -y, 0}, {x, 0, 0}, {0, 0, z});   // bottom
}

void Sphere(SolidBuilder& b, double r) {
  std::vector<std::uint32_t> rows;
  for (int j = 0; j <= kStacks; ++j) {
    const double t = static_cast<double>(j) / kStacks;
    const double polar = std::numbers::pi * t;
    for (int i = 0; i <= kSlices; ++i) {
      const Vec3 ring = SolidBuilder::Around(i, r * std::sin(polar), -r * std::cos(polar));
      rows.push_back(b.Vertex(ring, ring * (1 / r), static_cast<double>(i) / kSlices, t));
    }
  }
  const auto at = [&](int i, int j) { return rows[static_cast<std::size_t>(j * (kSlices + 1) + i)]; };
  for (int j = 0; j < kStacks; ++j)
    for (int i = 0; i < kSlices; ++i) {
      // No triangles of zero area at the poles.
      if (j > 0) b.Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      if (j + 1 < kStacks) b.Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
}

// A cylinder's or cone's side: radius at the bottom, top radius 0 for a cone.
void Side(SolidBuilder& b, double radius, double topRadius, double height) {
  const double y = height / 2;
  std::vector<std::uint32_t> bottom, top;
  for (int i = 0; i <= kSlices; ++i) {
    const double s = static_cast<double>(i) / kSlices;
    const Vec3 out = SolidBuilder::Around(i, 1, 0);
    // Leaning back by the slope for a cone.
    const Vec3 normal = topRadius == radius ? out : Normalized(out * height + Vec3{0, radius - topRadius, 0});
    bottom.push_back(b.Vertex(out * radius + Vec3{0, -y, 0}, normal, s, 0));
    if (topRadius > 0) {
      top.push_back(b.Vertex(out * topRadius + Vec3{0, y, 0}, normal, s, 1));
    } else if (i < kSlices) {
      // The apex once for each slice, with the normal of the slice's middle.
      const Vec3 middle = SolidBuilder::Around(i, 1, 0) + SolidBuilder::Around(i + 1, 1, 0);
      top.push_back(b.Vertex({0, y, 0}, Normalized(Normalized(middle) * height + Vec3{0, radius, 0}),
                             s + 0.5 / kSlices, 1));
    }
  }
  for (int i = 0; i < kSlices; ++i) {
    const auto k = static_cast<std::size_t>(i);
    b.Triangle(bottom[k], bottom[k + 1], top[k + (topRadius > 0 ? 1 : 0)]);
    if (topRadius > 0) b.Triangle(bottom[k], top[k + 1], top[k]);
  }
}

// The Extrusion that a node without fields is: the square cross-section
// 1 1, 1 -1, -1 -1, -1 1 swept from 0 0 0 to 0 1 0, both ends capped.
void DefaultExtrusion(SolidBuilder& b) {
  b.Quad({0, 0.5, 1}, {1, 0, 0}, {0, 0.5, 0});
  b.Quad({0, 0.5, -1}, {-1, 0, 0}, {0, 0.5, 0});
  b.Quad({1, 0.5, 0}, {0, 0, -1}, {0, 0.5, 0});
  b.Quad({-1, 0.5, 0}, {0, 0, 1}, {0, 0.5, 0});
  b.Quad({0, 1, 0}, {1, 0, 0}, {0, 0, -1});
  b.Quad({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
}

}  // namespace

std::unique_ptr<PrimitiveSource> MakeSolid(const TKelVRMLGeometry& geometry, GeometryNeeds needs) {
  SolidBuilder b(needs.texCoords);
  switch (geometry.Kind()) {
    case TVrmlGeometryKind::Box: Box(b, geometry.SizeValue()); break;
    case TVrmlGeometryKind::Sphere:
      if (!(geometry.Radius > 0)) return nullptr;
      Sphere(b, geometry.Radius);
      break;
    case TVrmlGeometryKind::Cylinder:
      if (!(geometry.Radius > 0)) return nullptr;
      if (geometry.Side) Side(b, geometry.Radius, geometry.Radius, geometry.Height);
      if (geometry.Top) b.Cap(geometry.Radius, geometry.Height / 2, true);
      if (geometry.Bottom) b.Cap(geometry.Radius, -geometry.Height / 2, false);
      break;
    case TVrmlGeometryKind::Cone:
      if (!(geometry.Radius > 0)) return nullptr;
      if (geometry.Side) Side(b, geometry.Radius, 0, geometry.Height);
      if (geometry.Bottom) b.Cap(geometry.Radius, -geometry.Height / 2, false);
      break;
    case TVrmlGeometryKind::Extrusion: DefaultExtrusion(b); break;
    default: throw EKelVrmlError("Not a solid: " + geometry.NodeType);
  }
  return b.Done();
}

}  // namespace KelVrmlA::gltf
