#pragma once
// Triangles that cover polygons: a face of any shape given by its corners
// in 3D, and the outlines of glyphs, holes and all, in 2D.
//
// Ear clipping in the plane the polygon lies in: a corner is cut off only
// where its triangle lies inside the polygon and holds no other corner, so
// a concave polygon is covered exactly once. Corners on a straight line
// between their neighbours make no triangles of their own. A polygon whose
// edges cross each other (no correct answer exists) still gets n - 2 or
// fewer triangles along its outline: where no ear is left, the most convex
// corner is cut off, so the triangles may overlap there.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gltf/ExplicitMesh.h"

namespace KelVrmlA::gltf {

struct Point2 {
  double x = 0, y = 0;
  bool operator==(const Point2&) const = default;
};

using Triangle = std::array<std::uint32_t, 3>;

// Triangles of the polygon through `corners` in order, as indices of
// corners, turning the same way as the polygon.
void TriangulatePolygon(std::span<const Vec3> corners, std::vector<Triangle>& triangles);

// Triangles of the area that closed `contours` enclose: a contour inside an
// odd number of others is a hole. Appends the points used to `points` and
// the triangles, counterclockwise, as indices of `points`.
void TriangulateOutline(const std::vector<std::vector<Point2>>& contours, std::vector<Point2>& points,
                        std::vector<Triangle>& triangles);

}  // namespace KelVrmlA::gltf
