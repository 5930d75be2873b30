/*
 * Both public functions reduce their input to counterclockwise loops of indices into a flat list
 * of points, which ClipEars cuts into triangles. A 3D polygon is first projected along its
 * normal's largest axis. 2D contours are sorted into outer loops and holes by nesting, and Bridge
 * splices the holes into their outer loop until a single loop remains. Orientation must be settled
 * before ClipEars runs, because it takes a positive turn for a convex corner. Results are
 * appended, so triangles already in the caller's vector stay.
 */
#include "gltf/Triangulate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace KelVrmlA::gltf {

namespace {

// Twice the signed area of o, a, b: positive for a left turn. (0,0), (1,0), (0,1) gives 1, and
// swapping the last two gives -1.
double Cross(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Positive for a counterclockwise loop. For the square (0,0), (1,0), (1,1), (0,1) only the top
// edge contributes, (1 - 0) * (1 + 1) = 2, so the area is 1.
double SignedArea(std::span<const Point2> loop) {
  double area = 0;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
    area += (loop[j].x - loop[i].x) * (loop[j].y + loop[i].y);
  return area / 2;
}

// Inside or on the border of the counterclockwise triangle a, b, c.
bool InTriangle(Point2 p, Point2 a, Point2 b, Point2 c, double eps) {
  return Cross(a, b, p) >= -eps && Cross(b, c, p) >= -eps && Cross(c, a, p) >= -eps;
}

// Ear clipping of the counterclockwise loop `loop` (indices of `points`).
void ClipEars(const std::vector<Point2>& points, std::vector<std::uint32_t> loop, std::vector<Triangle>& triangles,
              double eps) {
  std::size_t n = loop.size();
  if (n < 3) return;
  // The loop is a doubly linked ring over positions in `loop`, so cutting a corner costs two
  // writes and moves nothing.
  std::vector<std::size_t> prev(n), next(n);
  for (std::size_t i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  const auto at = [&](std::size_t i) { return points[loop[i]]; };
  const auto convexity = [&](std::size_t i) { return Cross(at(prev[i]), at(i), at(next[i])); };
  const auto isEar = [&](std::size_t i) {
    const std::size_t p = prev[i], q = next[i];
    // Reflex and flat corners are never ears; a flat one would give a triangle without area.
    if (convexity(i) <= eps) return false;
    const Point2 a = at(p), b = at(i), c = at(q);
    for (std::size_t r = next[q]; r != p; r = next[r]) {
      const Point2 point = at(r);
      // Corners where a hole was joined stand twice; their twins are no obstacle.
      if (point == a || point == b || point == c) continue;
      if (convexity(r) > eps) continue;  // only a reflex corner can reach into an ear
      if (InTriangle(point, a, b, c, eps)) return false;
    }
    return true;
  };
  // The removed corner keeps its own prev and next, and the fallback below reads next[j] after
  // removing j.
  const auto remove = [&](std::size_t i) {
    next[prev[i]] = next[i];
    prev[next[i]] = prev[i];
    --n;
  };

  std::size_t i = 0;
  // Counts corners refused since the last cut. When it reaches n the whole ring has been seen, and
  // the fallback removes a corner, so the outer loop always ends.
  std::size_t tried = 0;
  while (n > 3) {
    if (isEar(i)) {
      triangles.push_back({loop[prev[i]], loop[i], loop[next[i]]});
      const std::size_t after = next[i];
      remove(i);
      // Steps back to the corner before the ear: its angle has just changed, so it may be an ear
      // now.
      i = prev[after];
      tried = 0;
      continue;
    }
    i = next[i];
    if (++tried < n) continue;
    // A whole round without an ear: drop a corner that adds no area, or
    // else cut off the most convex corner (crossing edges).
    std::size_t best = i;
    double bestConvexity = -std::numeric_limits<double>::infinity();
    bool dropped = false;
    std::size_t j = i;
    for (std::size_t k = 0; k < n; ++k, j = next[j]) {
      const double c = convexity(j);
      if (std::fabs(c) <= eps) {
        remove(j);
        i = next[j];
        dropped = true;
        break;
      }
      if (c > bestConvexity) {
        bestConvexity = c;
        best = j;
      }
    }
    if (!dropped) {
      triangles.push_back({loop[prev[best]], loop[best], loop[next[best]]});
      i = next[best];
      remove(best);
    }
    tried = 0;
  }
  // Three corners are left. With one triangle at most for each corner removed, n corners give no
  // more than n - 2.
  if (std::fabs(convexity(i)) > eps) triangles.push_back({loop[prev[i]], loop[i], loop[next[i]]});
}

// Cross products grow with the square of the coordinates, so the tolerance does too: a largest
// coordinate of 10 gives 1e-10.
double Tolerance(std::span<const Point2> points) {
  double extent = 0;
  for (const Point2& p : points) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
  return extent * extent * 1e-12;
}

// Even-odd test: counts the edges crossed by a ray from p to the right.
bool Contains(std::span<const Point2> loop, Point2 p) {
  bool inside = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const Point2 a = loop[i], b = loop[j];
    // The strict comparison on both ends counts a corner at the ray's height once for a line
    // passing through it, and skips horizontal edges, which would divide by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Joins the hole (clockwise, indices of points) into the outer loop by a
// bridge from the hole's rightmost corner to a corner of the loop it sees.
void Bridge(const std::vector<Point2>& points, std::vector<std::uint32_t>& outer,
            const std::vector<std::uint32_t>& hole, double eps) {
  std::size_t m = 0;
  for (std::size_t i = 1; i < hole.size(); ++i)
    if (points[hole[i]].x > points[hole[m]].x) m = i;
  const Point2 mp = points[hole[m]];

  // The nearest edge that a ray from M to the right meets.
  double nearest = std::numeric_limits<double>::infinity();
  // outer.size() stands for "no edge found" until a hit replaces it.
  std::size_t target = outer.size();
  for (std::size_t i = 0; i < outer.size(); ++i) {
    const Point2 a = points[outer[i]], b = points[outer[(i + 1) % outer.size()]];
    if ((a.y > mp.y) == (b.y > mp.y) && a.y != mp.y) continue;
    if (a.y == b.y) {
      if (a.y != mp.y) continue;
      const double x = std::min(a.x, b.x);
      // The ray runs along this edge, so its near end is the hit point.
      if (x >= mp.x && x - mp.x < nearest) {
        nearest = x - mp.x;
        target = a.x < b.x ? i : (i + 1) % outer.size();
      }
      continue;
    }
    const double x = a.x + (mp.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x < mp.x - eps || x - mp.x >= nearest) continue;
    nearest = x - mp.x;
    // The end further right is the candidate. From M = (2,1), the edge (4,0) to (6,4) is hit at x
    // = 4.5, so nearest is 2.5 and the target is (6,4).
    target = a.x > b.x ? i : (i + 1) % outer.size();
  }
  if (target == outer.size()) {
    // No edge to the right (rounding): the nearest corner of the loop.
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < outer.size(); ++i) {
      const Point2 p = points[outer[i]];
      const double d = (p.x - mp.x) * (p.x - mp.x) + (p.y - mp.y) * (p.y - mp.y);
      if (d < best) {
        best = d;
        target = i;
      }
    }
  } else {
    // A corner of the loop inside the triangle M, hit point, target would
    // block the bridge: take the one closest in angle to the ray instead.
    const Point2 hit{mp.x + nearest, mp.y};
    const Point2 pp = points[outer[target]];
    double bestAngle = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < outer.size(); ++i) {
      const Point2 p = points[outer[i]];
      if (i == target || p.x < mp.x) continue;
      // InTriangle needs counterclockwise corners, so the order depends on whether the target lies
      // above or below the ray.
      const bool inside = pp.y >= mp.y ? InTriangle(p, mp, hit, pp, 0) : InTriangle(p, mp, pp, hit, 0);
      if (!inside || p == pp) continue;
      const double angle = std::atan2(std::fabs(p.y - mp.y), p.x - mp.x);
      if (angle < bestAngle) {
        bestAngle = angle;
        target = i;
      }
    }
  }
  // Both ends of the bridge appear twice, which keeps the result one closed loop. With target 1 in
  // a loop of 4 and m = 2 in a hole of 3 it reads o0 o1 h2 h0 h1 h2 o1 o2 o3: 4 + 3 + 2 entries.
  std::vector<std::uint32_t> joined;
  joined.reserve(outer.size() + hole.size() + 2);
  joined.insert(joined.end(), outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(target) + 1);
  for (std::size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(m + k) % hole.size()]);
  joined.insert(joined.end(), outer.begin() + static_cast<std::ptrdiff_t>(target), outer.end());
  outer = std::move(joined);
}

}  // namespace

void TriangulatePolygon(std::span<const Vec3> corners, std::vector<Triangle>& triangles) {
  const std::size_t n = corners.size();
  if (n < 3) return;
  // Newell's normal; the polygon is seen from its side, so that it turns
  // counterclockwise in the plane.
  Vec3 normal;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    normal.x += (corners[j].y - corners[i].y) * (corners[j].z + corners[i].z);
    normal.y += (corners[j].z - corners[i].z) * (corners[j].x + corners[i].x);
    normal.z += (corners[j].x - corners[i].x) * (corners[j].y + corners[i].y);
  }
  const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  std::vector<Point2> points(n);
  // Coordinates relative to the first corner keep the tolerance tied to the polygon's size rather
  // than to its distance from the origin.
  Vec3 origin = corners[0];
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 c = corners[i] - origin;
    // Drops the axis the normal leans to most, which keeps the projection from collapsing. A
    // negative component swaps the two remaining axes, so the loop still turns counterclockwise.
    if (az >= ax && az >= ay) points[i] = normal.z >= 0 ? Point2{c.x, c.y} : Point2{c.y, c.x};
    else if (ax >= ay) points[i] = normal.x >= 0 ? Point2{c.y, c.z} : Point2{c.z, c.y};
    else points[i] = normal.y >= 0 ? Point2{c.z, c.x} : Point2{c.x, c.z};
  }
  std::vector<std::uint32_t> loop(n);
  // Points and corners share their numbering, so the triangles' indices are valid for `corners`
  // directly.
  std::iota(loop.begin(), loop.end(), 0u);
  ClipEars(points, std::move(loop), triangles, Tolerance(points));
}

void TriangulateOutline(const std::vector<std::vector<Point2>>& contours, std::vector<Point2>& points,
                        std::vector<Triangle>& triangles) {
  struct Loop {
    std::vector<std::uint32_t> indices;
    double area = 0;
    int depth = 0;
    int parent = -1;
  };
  std::vector<Loop> loops;
  std::vector<const std::vector<Point2>*> shapes;
  for (const auto& contour : contours) {
    std::vector<Point2> clean;
    for (const Point2& p : contour)
      if (clean.empty() || !(clean.back() == p)) clean.push_back(p);
    while (clean.size() > 1 && clean.front() == clean.back()) clean.pop_back();
    // Contours with fewer than three corners or no area enclose nothing, and their points are not
    // appended.
    if (clean.size() < 3 || SignedArea(clean) == 0) continue;
    Loop loop;
    loop.area = SignedArea(clean);
    for (const Point2& p : clean) {
      loop.indices.push_back(static_cast<std::uint32_t>(points.size()));
      points.push_back(p);
    }
    loops.push_back(std::move(loop));
  }
  // A loop's points were appended in one run, so a span can cover them. It would dangle if
  // `points` grew, which no longer happens from here on.
  const auto pointsOf = [&](const Loop& loop) {
    return std::span<const Point2>(&points[loop.indices.front()], loop.indices.size());
  };
  // Depth: how many loops hold this one; the parent is the smallest of them.
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const Point2 probe = points[loops[i].indices.front()];
    double parentArea = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < loops.size(); ++j) {
      // Only a strictly larger loop can hold another, so two equal contours do not become each
      // other's parent.
      if (i == j || std::fabs(loops[j].area) <= std::fabs(loops[i].area) || !Contains(pointsOf(loops[j]), probe))
        continue;
      ++loops[i].depth;
      if (std::fabs(loops[j].area) < parentArea) {
        parentArea = std::fabs(loops[j].area);
        loops[i].parent = static_cast<int>(j);
      }
    }
  }
  const double eps = Tolerance(points);
  for (std::size_t i = 0; i < loops.size(); ++i) {
    // Even depth is filled and odd depth is a hole. In a ring with a dot in its middle the depths
    // are 0, 1 and 2, and the dot is triangulated as an outer loop of its own.
    if (loops[i].depth % 2 != 0) continue;
    std::vector<std::uint32_t> outer = loops[i].indices;
    if (loops[i].area < 0) std::reverse(outer.begin(), outer.end());
    std::vector<std::vector<std::uint32_t>> holes;
    for (const Loop& hole : loops)
      if (hole.parent == static_cast<int>(i) && hole.depth % 2 != 0) {
        holes.push_back(hole.indices);
        if (hole.area > 0) std::reverse(holes.back().begin(), holes.back().end());
      }
    const auto rightmost = [&](const std::vector<std::uint32_t>& loop) {
      double x = -std::numeric_limits<double>::infinity();
      for (std::uint32_t index : loop) x = std::max(x, points[index].x);
      return x;
    };
    // The hole reaching furthest right goes first. A later hole's ray may meet an earlier one,
    // which must already be part of `outer` to be found as an edge.
    std::sort(holes.begin(), holes.end(), [&](const auto& a, const auto& b) { return rightmost(a) > rightmost(b); });
    for (const auto& hole : holes) Bridge(points, outer, hole, eps);
    ClipEars(points, std::move(outer), triangles, eps);
  }
}

}  // namespace KelVrmlA::gltf
