// IndexedFaceSet and ElevationGrid. Where every vertex keeps one color and
// the faces are flat (creaseAngle 0, which glTF readers draw from the
// triangles alone) the node's own arrays are streamed as they are, the
// triangles made on the way; otherwise the vertices are split where faces
// differ (per-face colors, color indices, creases) and held once.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KelVrmlA/VrmlCoordColorText.h"
#include "KelVrmlA/VrmlErrors.h"
#include "gltf/Geometry.h"
#include "gltf/ModelLists.h"
#include "gltf/Triangulate.h"

namespace KelVrmlA::gltf {

namespace {

[[noreturn]] void Refuse(const TKelVRMLGeometry& geometry, const std::string& why) {
  throw EKelVrmlError("Cannot write " + geometry.NodeType + " in glTF: " + why);
}

// VRML's default texture coordinates of a face set: s along the longest
// side of the bounding box, t along the second, both in the scale of s.
struct BoxTexture {
  // Axis numbers: 0 for x, 1 for y, 2 for z. With the defaults, which an empty point list keeps,
  // At still has valid axes and no division by 0.
  int sAxis = 0, tAxis = 1;
  double sMin = 0, tMin = 0, size = 1;

  BoxTexture() = default;
  // Takes the bounding box in one pass, then ranks its sides. A box 4 by 1 by 2 gives sAxis 0,
  // tAxis 2 and size 4, so s runs from 0 to 1 and t from 0 to 0.5.
  explicit BoxTexture(const Triples& points) {
    if (points.Count() == 0) return;
    Vec3 lo = points.At(0), hi = lo;
    for (std::size_t i = 1; i < points.Count(); ++i) {
      const Vec3 p = points.At(i);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const double sizes[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    const double mins[3] = {lo.x, lo.y, lo.z};
    // Ties go to X, then Y, then Z.
    sAxis = 0;
    for (int a = 1; a < 3; ++a)
      if (sizes[a] > sizes[sAxis]) sAxis = a;
    // -1 means no axis chosen yet: the first axis other than sAxis is taken whatever its size, so
    // tAxis ends up valid even where the box is flat.
    tAxis = -1;
    for (int a = 0; a < 3; ++a)
      if (a != sAxis && (tAxis < 0 || sizes[a] > sizes[tAxis])) tAxis = a;
    sMin = mins[sAxis];
    tMin = mins[tAxis];
    // Points that all coincide have a longest side of 0; dividing by 1 gives them s = t = 0.
    size = sizes[sAxis] > 0 ? sizes[sAxis] : 1;
  }
  std::pair<double, double> At(const Vec3& p) const {
    const double c[3] = {p.x, p.y, p.z};
    return {(c[sAxis] - sMin) / size, (c[tAxis] - tMin) / size};
  }
};

// The faces of a coordIndex list: runs of indices ended by a negative one
// (the last may end with the list).
template <class Visit>
void ForEachFace(std::span<const std::int32_t> index, Visit visit) {
  // `visit` gets a half-open range of places in `index`, without the ending negative. The loop
  // runs one place past the end to close a last face that has none: 0 1 2 -1 3 4 5 gives (0, 3)
  // and (4, 7). Two negatives in a row make no visit, so they take up no face number.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= index.size(); ++i) {
    if (i < index.size() && index[i] >= 0) continue;
    if (i > start) visit(start, i);
    start = i + 1;
  }
}

// The face set's arrays as they are: vertex i is point i.
class StreamedFaceSet final : public PrimitiveSource {
 public:
  // `points` is read only here; the point list, colors and coordIndex are kept as pointers and a
  // span, so they must outlive this source. `triangles` has to be the number that WriteIndices
  // will make, since IndexCount is set from it before any index is written.
  StreamedFaceSet(const TKelVRMLGeometry& geometry, const TKelVrmlMFVec3F& pointList, const Triples& points,
                  const TKelVRMLMFColor* colors, bool texCoords, std::size_t triangles)
      : points_(&pointList),
        colors_(colors),
        index_(ValuesOf(geometry.FindCoordIndex())),
        ccw_(geometry.Ccw),
        texture_(texCoords ? BoxTexture(points) : BoxTexture()) {
    VertexCount = points.Count();
    HasColors = colors != nullptr;
    HasTexCoords = texCoords;
    Bounds bounds;
    for (std::size_t i = 0; i < VertexCount; ++i) {
      const Vec3 p = points.At(i);
      bounds.AddDoubles(p.x, p.y, p.z);
    }
    bounds.SetOn(*this);
    IndexCount = 3 * triangles;
  }

  void WritePositions(FloatOut& out) const override {
    TVrmlListAccess::ForEach(*points_, [&out](double x, double y, double z) { out.Add3(x, y, z); });
  }
  void WriteColors(FloatOut& out) const override {
    // The list may hold more colors than there are points; only the first VertexCount go out, so
    // colors and positions stay in step. MakeFaceSet has made sure there are no fewer.
    std::size_t left = VertexCount;
    TVrmlListAccess::ForEach(*colors_, [&](double r, double g, double b) {
      if (left == 0) return;
      --left;
      out.Add3(LinearFromSrgb(r), LinearFromSrgb(g), LinearFromSrgb(b));
    });
  }
  void WriteTexCoords(FloatOut& out) const override {
    TVrmlListAccess::ForEach(*points_, [&](double x, double y, double z) {
      const auto [s, t] = texture_.At({x, y, z});
      // Flips t as ExplicitMesh::AddTexCoord does, so the streamed and the split form of a face
      // set get the same coordinates.
      out.Add2(s, 1 - t);
    });
  }
  // The fans in one pass: each corner from the third on closes a triangle
  // with the face's first corner and the one before it.
  void WriteIndices(IndexOut& out) const override {
    // For 4 7 9 2 -1 this gives 4 7 9 and 4 9 2, or 4 9 7 and 4 2 9 when ccw_ is false. A face
    // with fewer than three corners gives nothing, in agreement with the count in MakeFaceSet.
    // Such a fan fits convex faces, hence the test of Convex before this class is chosen.
    std::uint32_t first = 0, previous = 0;
    std::size_t corners = 0;
    for (const std::int32_t at : index_) {
      if (at < 0) {
        corners = 0;
        continue;
      }
      const auto corner = static_cast<std::uint32_t>(at);
      if (corners >= 2) {
        if (ccw_) out.AddTriangle(first, previous, corner);
        else out.AddTriangle(first, corner, previous);
      } else if (corners == 0) {
        first = corner;
      }
      previous = corner;
      ++corners;
    }
  }

 private:
  // Borrowed, not owned; colors_ is null where HasColors is false, and WriteColors must not be
  // called then.
  const TKelVrmlMFVec3F* points_;
  const TKelVRMLMFColor* colors_;
  std::span<const std::int32_t> index_;
  bool ccw_;
  BoxTexture texture_;
};

// Vertices told apart by point, color and normal: each distinct one made
// once. A point's vertices are chained through a number a vertex, and told
// apart by the values the mesh already holds, so splitting costs 4 bytes a
// point and 4 a vertex beside the mesh itself.
class VertexWelder {
 public:
  // The mesh must start empty and get its vertices through this welder alone, because a vertex
  // number is an index into next_ as well as into the mesh's arrays. `mostVertices` only saves
  // regrowing next_.
  VertexWelder(ExplicitMesh& mesh, std::size_t pointCount, std::size_t mostVertices = 0)
      : mesh_(mesh), first_(pointCount, kNone) {
    next_.reserve(mostVertices);
  }

  // Gives back a vertex of `point` whose normal and color match, or makes a new one. `st` isn't
  // compared: both callers derive it from the point alone. Which pointers are null must stay the
  // same for all calls on one mesh, or its arrays fall out of step.
  std::uint32_t Vertex(std::uint32_t point, const Vec3* normal, const Vec3& position,
                       const std::array<double, 3>* rgb, const std::pair<double, double>* st) {
    // Rounded to float32, and the color made linear, before comparing, because the mesh holds them
    // that way. A double such as 0.1 never equals its stored float, and the corner would be split
    // again each time.
    const std::array<float, 3> n = normal != nullptr ? Floats({normal->x, normal->y, normal->z}) : std::array<float, 3>{};
    const std::array<float, 3> c =
        rgb != nullptr ? Floats({LinearFromSrgb((*rgb)[0]), LinearFromSrgb((*rgb)[1]), LinearFromSrgb((*rgb)[2])})
                       : std::array<float, 3>{};
    for (std::uint32_t v = first_[point]; v != kNone; v = next_[v])
      if ((normal == nullptr || Same(mesh_.Normals, v, n)) && (rgb == nullptr || Same(mesh_.Colors, v, c))) return v;
    const std::uint32_t vertex = mesh_.AddVertex(position);
    if (normal != nullptr) mesh_.Normals.insert(mesh_.Normals.end(), n.begin(), n.end());
    if (rgb != nullptr) mesh_.Colors.insert(mesh_.Colors.end(), c.begin(), c.end());
    if (st != nullptr) mesh_.AddTexCoord(st->first, st->second);
    // Puts the vertex at the front of its point's chain. If point 5 gets vertex 2 and then vertex
    // 8, first_[5] is 8, next_[8] is 2 and next_[2] is kNone.
    next_.push_back(first_[point]);
    first_[point] = vertex;
    return vertex;
  }

 private:
  static constexpr std::uint32_t kNone = ~0u;
  static std::array<float, 3> Floats(std::array<double, 3> v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  }
  static bool Same(const std::vector<float>& values, std::uint32_t vertex, const std::array<float, 3>& v) {
    const float* at = &values[3 * std::size_t{vertex}];
    return at[0] == v[0] && at[1] == v[1] && at[2] == v[2];
  }

  ExplicitMesh& mesh_;
  std::vector<std::uint32_t> first_;
  std::vector<std::uint32_t> next_;
};

// A polygon's corners: where in coordIndex each stands.
struct Face {
  std::size_t begin, end;
  std::size_t number;  // among all faces, for per-face colors
  // Unit length, or 0 0 0 for a face without area; already turned round where Ccw is false.
  Vec3 normal;
};

// Normals as VRML viewers make them: a corner takes the mean of the normals
// of the faces around its point that turn from its own face by at most the
// crease angle.
class CreaseNormals {
 public:
  // Lists the faces around each point in one shared array: those of point p stand from
  // around_[start_[p]] up to, but not including, around_[start_[p + 1]]. Normals are read later by
  // At through the reference, so `faces` must stay alive and unchanged.
  CreaseNormals(const std::vector<Face>& faces, std::span<const std::int32_t> index, std::size_t pointCount,
                double creaseAngle)
      : faces_(faces), cosCrease_(std::cos(creaseAngle)), start_(pointCount + 1, 0) {
    // Counts go one place up so that the running sum turns them into starts: points met 2, 1 and 3
    // times give 0 2 1 3, then 0 2 3 6.
    for (const Face& face : faces)
      for (std::size_t c = face.begin; c < face.end; ++c) ++start_[static_cast<std::size_t>(index[c]) + 1];
    for (std::size_t p = 0; p < pointCount; ++p) start_[p + 1] += start_[p];
    around_.resize(start_.back());
    // The next free place of each point. Faces are entered in rising order, so one that meets a
    // point twice stands there twice in a row, which the `last` test in At relies on.
    std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
    for (std::size_t f = 0; f < faces.size(); ++f)
      for (std::size_t c = faces[f].begin; c < faces[f].end; ++c)
        around_[fill[static_cast<std::size_t>(index[c])]++] = static_cast<std::uint32_t>(f);
  }

  // `face` is a place in `faces`, not the face's number in coordIndex; SplitFaceSet keeps a
  // separate counter for it.
  Vec3 At(std::size_t face, std::uint32_t point) const {
    const Vec3 own = faces_[face].normal;
    Vec3 sum;
    std::uint32_t last = ~0u;
    for (std::size_t k = start_[point]; k < start_[point + 1]; ++k) {
      const std::uint32_t other = around_[k];
      if (other == last) continue;  // a face that meets the point twice counts once
      last = other;
      const Vec3 n = faces_[other].normal;
      // Between unit normals the dot product is the cosine of the turn, so larger means closer: at
      // a crease of 0.5 (cosine 0.878) a neighbour turned by 0.4 (0.921) joins and one turned by
      // 1.0 (0.540) doesn't. The 1e-12 keeps faces that stand at the crease angle itself but round
      // just below it.
      if (other == face || Dot(n, own) >= cosCrease_ - 1e-12) sum = sum + n;
    }
    const Vec3 normal = Normalized(sum);
    // The sum can be 0 where normals cancel out or the face has no area. The face's own normal,
    // then straight up, takes its place, so no 0 0 0 normal reaches the mesh.
    if (Dot(normal, normal) > 0) return normal;
    return Dot(own, own) > 0 ? own : Vec3{0, 1, 0};
  }

 private:
  const std::vector<Face>& faces_;
  double cosCrease_;
  std::vector<std::size_t> start_;
  std::vector<std::uint32_t> around_;
};

// Sums the cross products of successive corners, the last with the first. The sum points along the
// face's normal wherever the origin lies, and needs no convex corner to start from. The square 0 0
// 0, 1 0 0, 1 1 0, 0 1 0 sums to 0 0 2, which scales to 0 0 1.
Vec3 FaceNormal(const Triples& points, std::span<const std::int32_t> index, const Face& face, bool ccw) {
  Vec3 n;
  for (std::size_t i = face.begin; i < face.end; ++i) {
    const Vec3 a = points.At(static_cast<std::size_t>(index[i]));
    const Vec3 b = points.At(static_cast<std::size_t>(index[i + 1 < face.end ? i + 1 : face.begin]));
    n = n + Cross(a, b);
  }
  n = Normalized(n);
  return ccw ? n : n * -1;
}

// Goes over coordIndex twice: first to count corners and triangles and, for creases, gather the
// faces; then to make vertices through the welder and join them into triangles. Neither pass tests
// the indices, so they must already be checked against the points, as MakeFaceSet does.
std::unique_ptr<PrimitiveSource> SplitFaceSet(const TKelVRMLGeometry& geometry, const Triples& points,
                                              const Triples* colors, bool texCoords) {
  const std::span<const std::int32_t> index = ValuesOf(geometry.FindCoordIndex());
  const std::span<const std::int32_t> colorIndex = ValuesOf(geometry.ColorIndex.get());
  const bool perVertex = geometry.ColorPerVertex;
  // The color of a corner, by its place in coordIndex and its face.
  const auto colorOf = [&](std::size_t corner, std::size_t face) -> std::int64_t {
    if (colors == nullptr) return -1;
    std::int64_t color = 0;
    // colorIndex runs in step with coordIndex, its negatives included, so one place serves both;
    // without it the point's number picks the color. Per face, the face's number takes that role.
    // A colorIndex that is too short gives -1, refused below like a number past the last color.
    if (perVertex) color = colorIndex.empty() ? index[corner] : corner < colorIndex.size() ? colorIndex[corner] : -1;
    else color = colorIndex.empty() ? static_cast<std::int64_t>(face) : face < colorIndex.size() ? colorIndex[face] : -1;
    if (color < 0 || static_cast<std::size_t>(color) >= colors->Count())
      Refuse(geometry, (perVertex ? "corner " + std::to_string(corner) + " of coordIndex" : "face " + std::to_string(face)) +
                           " has no color (the Color node holds " + std::to_string(colors->Count()) + ")");
    return color;
  };
  // Creases need every face's normal first; flat faces are made in one pass.
  const bool smooth = geometry.CreaseAngle > 0;
  std::vector<Face> faces;
  std::unique_ptr<CreaseNormals> normals;
  std::size_t cornerCount = 0, triangleCount = 0;
  {
    // Counts also the faces of one or two corners, which draw nothing, so that later faces keep
    // their places among the per-face colors.
    std::size_t number = 0;
    ForEachFace(index, [&](std::size_t begin, std::size_t end) {
      if (end - begin >= 3) {
        cornerCount += end - begin;
        triangleCount += end - begin - 2;
        if (smooth) faces.push_back(Face{begin, end, number, {}});
      }
      ++number;
    });
  }
  if (smooth) {
    // Every normal must be set before the first call of At, which also reads those of neighbours
    // further on in the list.
    for (Face& face : faces) face.normal = FaceNormal(points, index, face, geometry.Ccw);
    normals = std::make_unique<CreaseNormals>(faces, index, points.Count(), geometry.CreaseAngle);
  }
  const BoxTexture texture = texCoords ? BoxTexture(points) : BoxTexture();

  // Room for the most vertices there can be: pages never written stay free.
  auto mesh = std::make_unique<ExplicitMesh>();
  mesh->Positions.reserve(3 * cornerCount);
  if (colors != nullptr) mesh->Colors.reserve(3 * cornerCount);
  if (smooth) mesh->Normals.reserve(3 * cornerCount);
  if (texCoords) mesh->TexCoords.reserve(2 * cornerCount);
  mesh->Indices.reserve(3 * triangleCount);
  VertexWelder welder(*mesh, points.Count(), cornerCount);
  std::vector<std::uint32_t> corners;
  std::vector<Vec3> positions;
  std::vector<Triangle> triangles;
  // `number` counts as in the first pass, `smoothFace` only the faces that `faces` holds. In 0 1
  // -1 2 3 4 -1 the triangle has number 1 but place 0.
  std::size_t number = 0, smoothFace = 0;
  ForEachFace(index, [&](std::size_t begin, std::size_t end) {
    const std::size_t face = number++;
    if (end - begin < 3) return;
    const std::size_t f = smoothFace++;
    corners.clear();
    positions.clear();
    for (std::size_t c = begin; c < end; ++c) {
      const auto point = static_cast<std::uint32_t>(index[c]);
      const Vec3 position = points.At(point);
      const std::int64_t color = colorOf(c, face);
      const std::array<double, 3> rgb = color >= 0 ? colors->ColorAt(static_cast<std::size_t>(color))
                                                   : std::array<double, 3>{};
      const Vec3 normal = smooth ? normals->At(f, point) : Vec3{};
      const auto st = texCoords ? texture.At(position) : std::pair<double, double>{};
      corners.push_back(welder.Vertex(point, smooth ? &normal : nullptr, position, color >= 0 ? &rgb : nullptr,
                                      texCoords ? &st : nullptr));
      if (!geometry.Convex) positions.push_back(position);
    }
    // Turned round here so that both ways of making triangles below can take the corners in one
    // sense. `positions` must turn along with `corners`, since a triangle's numbers refer to both.
    // The normals need no change: FaceNormal has already turned them.
    if (!geometry.Ccw) {
      std::reverse(corners.begin(), corners.end());
      std::reverse(positions.begin(), positions.end());
    }
    if (geometry.Convex) {
      // Five corners give 0 1 2, 0 2 3 and 0 3 4.
      for (std::size_t i = 1; i + 1 < corners.size(); ++i) mesh->AddTriangle(corners[0], corners[i], corners[i + 1]);
      return;
    }
    triangles.clear();
    TriangulatePolygon(positions, triangles);
    for (const Triangle& t : triangles) mesh->AddTriangle(corners[t[0]], corners[t[1]], corners[t[2]]);
  });
  // Finish sets IndexCount, so the test for a set that draws nothing has to follow it.
  mesh->Finish();
  if (mesh->IndexCount == 0) return nullptr;
  return mesh;
}

}  // namespace

bool HasFaces(TVrmlGeometryKind kind) {
  return kind != TVrmlGeometryKind::IndexedLineSet && kind != TVrmlGeometryKind::PointSet;
}

// The index check comes before the return for no points, so an index into a Coordinate node
// without points is refused, not dropped. Both forms built below rely on that check and read
// points by index without another.
std::unique_ptr<PrimitiveSource> MakeFaceSet(const TKelVRMLGeometry& geometry, GeometryNeeds needs) {
  const TKelVrmlMFVec3F* pointList = needs.coord != nullptr ? needs.coord->FindPoint() : nullptr;
  const Triples points(pointList);
  const std::span<const std::int32_t> index = ValuesOf(geometry.FindCoordIndex());
  // One pass checks the indices and counts the triangles of the fans.
  std::size_t triangles = 0;
  std::size_t corners = 0;
  for (const std::int32_t at : index) {
    if (at >= 0) {
      if (static_cast<std::size_t>(at) >= points.Count())
        Refuse(geometry, "coordIndex " + std::to_string(at) + " names no point (the Coordinate node holds " +
                             std::to_string(points.Count()) + ")");
      ++corners;
    } else {
      // A fan of n corners has n - 2 triangles: 0 1 2 3 -1 4 5 6 counts 2 here and 1 after the
      // loop, for the face that the list's end closes.
      triangles += corners >= 3 ? corners - 2 : 0;
      corners = 0;
    }
  }
  triangles += corners >= 3 ? corners - 2 : 0;
  if (points.Count() == 0) return nullptr;
  const TKelVRMLMFColor* colorList = needs.color != nullptr ? needs.color->FindColor() : nullptr;
  const bool colored = colorList != nullptr && colorList->Count() > 0;
  const std::span<const std::int32_t> colorIndex = ValuesOf(geometry.ColorIndex.get());
  // A colorIndex that repeats coordIndex exactly gives each point one color, just as having none
  // does.
  const bool colorsByPoint =
      geometry.ColorPerVertex && (colorIndex.empty() || std::equal(colorIndex.begin(), colorIndex.end(),
                                                                   index.begin(), index.end()));
  // Having fewer colors than points is no error yet: points that no face uses need none, and
  // SplitFaceSet checks the color of each corner it draws.
  if (!colored || (colorsByPoint && static_cast<std::size_t>(colorList->Count()) >= points.Count())) {
    if (geometry.CreaseAngle == 0 && geometry.Convex) {
      auto source = std::make_unique<StreamedFaceSet>(geometry, *pointList, points, colored ? colorList : nullptr,
                                                      needs.texCoords, triangles);
      if (source->IndexCount == 0) return nullptr;
      return source;
    }
  }
  const Triples colors(colored ? colorList : nullptr);
  return SplitFaceSet(geometry, points, colored ? &colors : nullptr, needs.texCoords);
}

}  // namespace KelVrmlA::gltf

namespace KelVrmlA::gltf {

namespace {

// A grid of xDimension by zDimension heights, point (i, j) at x = i
// xSpacing, z = j zSpacing; each cell two triangles that face up for ccw.
struct Grid {
  // Both at least 2, which MakeElevationGrid ensures; with 1 there would be no cells and the
  // texture steps would divide by 0.
  std::size_t nx, nz;
  double dx, dz;
  std::span<const double> heights;
  bool ccw;

  Vec3 Point(std::size_t i, std::size_t j) const { return {static_cast<double>(i) * dx, heights[j * nx + i], static_cast<double>(j) * dz}; }
  std::size_t Cells() const { return (nx - 1) * (nz - 1); }
  // The cell's corners as point numbers, in the order of its two triangles.
  std::array<std::size_t, 6> Triangles(std::size_t i, std::size_t j) const {
    // a and b lie along x, d and c one row further in z. With nx 4, cell (2, 1) has a = 6, b = 7,
    // c = 11, d = 10 and gives 6 10 11 and 6 11 7 for ccw.
    const std::size_t a = j * nx + i, b = a + 1, c = a + nx + 1, d = a + nx;
    if (ccw) return {a, d, c, a, c, b};
    return {a, c, d, a, b, c};
  }
};

class StreamedGrid final : public PrimitiveSource {
 public:
  // The heights are a view and the colors a pointer, so both must outlive this source. Vertex k is
  // point (k % nx, k / nx); the writers below keep that order because Triangles numbers points by
  // it.
  StreamedGrid(const Grid& grid, const TKelVRMLMFColor* colors, bool texCoords) : grid_(grid), colors_(colors) {
    VertexCount = grid.nx * grid.nz;
    IndexCount = 6 * grid.Cells();
    HasColors = colors != nullptr;
    HasTexCoords = texCoords;
    Bounds bounds;
    for (std::size_t k = 0; k < VertexCount; ++k) {
      const Vec3 p = grid.Point(k % grid.nx, k / grid.nx);
      bounds.AddDoubles(p.x, p.y, p.z);
    }
    bounds.SetOn(*this);
  }

  void WritePositions(FloatOut& out) const override {
    for (std::size_t j = 0; j < grid_.nz; ++j)
      for (std::size_t i = 0; i < grid_.nx; ++i) {
        const Vec3 p = grid_.Point(i, j);
        out.Add3(p.x, p.y, p.z);
      }
  }
  void WriteColors(FloatOut& out) const override {
    // Colors past the last point are dropped; a shorter list has been refused by
    // MakeElevationGrid.
    std::size_t left = VertexCount;
    TVrmlListAccess::ForEach(*colors_, [&](double r, double g, double b) {
      if (left == 0) return;
      --left;
      out.Add3(LinearFromSrgb(r), LinearFromSrgb(g), LinearFromSrgb(b));
    });
  }
  void WriteTexCoords(FloatOut& out) const override {
    for (std::size_t j = 0; j < grid_.nz; ++j)
      for (std::size_t i = 0; i < grid_.nx; ++i)
        out.Add2(static_cast<double>(i) / static_cast<double>(grid_.nx - 1),
                 1 - static_cast<double>(j) / static_cast<double>(grid_.nz - 1));
  }
  void WriteIndices(IndexOut& out) const override {
    for (std::size_t j = 0; j + 1 < grid_.nz; ++j)
      for (std::size_t i = 0; i + 1 < grid_.nx; ++i) {
        const auto t = grid_.Triangles(i, j);
        out.AddTriangle(static_cast<std::uint32_t>(t[0]), static_cast<std::uint32_t>(t[1]), static_cast<std::uint32_t>(t[2]));
        out.AddTriangle(static_cast<std::uint32_t>(t[3]), static_cast<std::uint32_t>(t[4]), static_cast<std::uint32_t>(t[5]));
      }
  }

 private:
  Grid grid_;
  const TKelVRMLMFColor* colors_;
};

}  // namespace

std::unique_ptr<PrimitiveSource> MakeElevationGrid(const TKelVRMLGeometry& geometry, GeometryNeeds needs) {
  // Without both dimensions the node writes no field at all.
  if (geometry.XDimension <= 1 || geometry.ZDimension <= 1) return nullptr;
  const Grid grid{static_cast<std::size_t>(geometry.XDimension), static_cast<std::size_t>(geometry.ZDimension),
                  geometry.XSpacing, geometry.ZSpacing, ValuesOf(geometry.FindHeight()), geometry.Ccw};
  const std::size_t pointCount = grid.nx * grid.nz;
  // Point reads the heights without a check, so too few must be refused before any bounds or
  // vertices are made. Extra heights are ignored.
  if (grid.heights.size() < pointCount)
    Refuse(geometry, std::to_string(grid.heights.size()) + " heights for a grid of " + std::to_string(grid.nx) +
                         " by " + std::to_string(grid.nz));
  const TKelVRMLMFColor* colorList = needs.color != nullptr ? needs.color->FindColor() : nullptr;
  if (colorList != nullptr && colorList->Count() == 0) colorList = nullptr;
  // A 3 by 4 grid needs 12 colors for its points or 6 for its cells.
  const std::size_t colorsNeeded = geometry.ColorPerVertex ? pointCount : grid.Cells();
  if (colorList != nullptr && static_cast<std::size_t>(colorList->Count()) < colorsNeeded)
    Refuse(geometry, std::to_string(colorList->Count()) + " colors for " + std::to_string(colorsNeeded) +
                         (geometry.ColorPerVertex ? " points" : " cells"));
  const bool smooth = geometry.CreaseAngle > 0;
  // Cells can share a streamed vertex only where nothing differs between them; a color a cell or a
  // crease normal may differ.
  if (!smooth && (colorList == nullptr || geometry.ColorPerVertex))
    return std::make_unique<StreamedGrid>(grid, colorList, needs.texCoords);

  // Colors a cell, or creases: each cell's own corners where they differ.
  const Triples colors(colorList);
  std::vector<Vec3> cellNormals(smooth ? grid.Cells() : 0);
  const auto cellNormal = [&](std::size_t i, std::size_t j) {
    const auto t = grid.Triangles(i, j);
    Vec3 p[6];
    for (std::size_t k = 0; k < 6; ++k) p[k] = grid.Point(t[k] % grid.nx, t[k] / grid.nx);
    // The cross products are added before scaling, so the larger triangle weighs more where the
    // cell isn't flat. With ccw false the order from Triangles is reversed, and the normal points
    // down by itself.
    return Normalized(Cross(p[1] - p[0], p[2] - p[0]) + Cross(p[4] - p[3], p[5] - p[3]));
  };
  // Cells are numbered nx - 1 to a row, points nx: with nx 4, cell (2, 1) is 5 but point (2, 1) is
  // 6. Without creases the list stays empty and normalAt isn't called.
  for (std::size_t j = 0; smooth && j + 1 < grid.nz; ++j)
    for (std::size_t i = 0; i + 1 < grid.nx; ++i) cellNormals[j * (grid.nx - 1) + i] = cellNormal(i, j);
  const double cosCrease = std::cos(geometry.CreaseAngle);
  const auto normalAt = [&](std::size_t cell, std::size_t point) {
    const Vec3 own = cellNormals[cell];
    const std::size_t pi = point % grid.nx, pj = point / grid.nx;
    Vec3 sum;
    // Visits the up to four cells that meet at the point, cut off at the grid's edges: point (0,
    // 0) has just cell (0, 0). The cell asked for is among them.
    for (std::size_t cj = pj > 0 ? pj - 1 : 0; cj <= pj && cj + 1 < grid.nz; ++cj)
      for (std::size_t ci = pi > 0 ? pi - 1 : 0; ci <= pi && ci + 1 < grid.nx; ++ci) {
        const Vec3 n = cellNormals[cj * (grid.nx - 1) + ci];
        if (Dot(n, own) >= cosCrease - 1e-12) sum = sum + n;
      }
    const Vec3 normal = Normalized(sum);
    return Dot(normal, normal) > 0 ? normal : Vec3{0, 1, 0};
  };

  auto mesh = std::make_unique<ExplicitMesh>();
  VertexWelder welder(*mesh, grid.nx * grid.nz);
  for (std::size_t j = 0; j + 1 < grid.nz; ++j)
    for (std::size_t i = 0; i + 1 < grid.nx; ++i) {
      const std::size_t cell = j * (grid.nx - 1) + i;
      std::array<std::uint32_t, 6> corners{};
      const auto points = grid.Triangles(i, j);
      // The six corners name four points, a and c twice; the welder returns the same vertex the
      // second time. Neighbouring cells share vertices too where color and normal agree.
      for (std::size_t k = 0; k < 6; ++k) {
        const std::size_t point = points[k];
        const std::size_t colorNumber = geometry.ColorPerVertex ? point : cell;
        const std::array<double, 3> rgb = colorList != nullptr ? colors.ColorAt(colorNumber) : std::array<double, 3>{};
        const Vec3 normal = smooth ? normalAt(cell, point) : Vec3{};
        // t isn't flipped here, unlike in StreamedGrid: AddTexCoord does it when the welder adds
        // the vertex.
        const std::pair<double, double> st{static_cast<double>(point % grid.nx) / static_cast<double>(grid.nx - 1),
                                           static_cast<double>(point / grid.nx) / static_cast<double>(grid.nz - 1)};
        corners[k] = welder.Vertex(static_cast<std::uint32_t>(point), smooth ? &normal : nullptr,
                                   grid.Point(point % grid.nx, point / grid.nx),
                                   colorList != nullptr ? &rgb : nullptr, needs.texCoords ? &st : nullptr);
      }
      mesh->AddTriangle(corners[0], corners[1], corners[2]);
      mesh->AddTriangle(corners[3], corners[4], corners[5]);
    }
  mesh->Finish();
  return mesh;
}

}  // namespace KelVrmlA::gltf
