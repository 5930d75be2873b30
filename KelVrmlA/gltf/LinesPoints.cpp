// IndexedLineSet as glTF LINES, a pair of indices a segment; PointSet as
// POINTS, the node's points streamed as they are.

#include <string>
#include <unordered_map>

#include "KelVrmlA/VrmlCoordColorText.h"
#include "KelVrmlA/VrmlErrors.h"
#include "gltf/ExplicitMesh.h"
#include "gltf/Geometry.h"
#include "gltf/ModelLists.h"

namespace KelVrmlA::gltf {

namespace {

[[noreturn]] void Refuse(const TKelVRMLGeometry& geometry, const std::string& why) {
  throw EKelVrmlError("Cannot write " + geometry.NodeType + " in glTF: " + why);
}

// An empty color list counts as none, so a non-null result holds at least one color.
const TKelVRMLMFColor* ColorsOf(GeometryNeeds needs) {
  const TKelVRMLMFColor* list = needs.color != nullptr ? needs.color->FindColor() : nullptr;
  return list != nullptr && list->Count() > 0 ? list : nullptr;
}

// Keeps a reference and a pointer to the model's lists and reads them again on writing, so the
// lists must outlive this source and stay as they were when the constructor counted and measured
// them.
class StreamedPoints final : public PrimitiveSource {
 public:
  StreamedPoints(const TKelVrmlMFVec3F& points, const TKelVRMLMFColor* colors) : points_(points), colors_(colors) {
    Mode = DrawMode::Points;
    VertexCount = static_cast<std::size_t>(points.Count());
    HasColors = colors != nullptr;
    Bounds bounds;
    TVrmlListAccess::ForEach(points, [&bounds](double x, double y, double z) { bounds.AddDoubles(x, y, z); });
    bounds.SetOn(*this);
  }
  void WritePositions(FloatOut& out) const override {
    TVrmlListAccess::ForEach(points_, [&out](double x, double y, double z) { out.Add3(x, y, z); });
  }
  // Call it when HasColors is set, as colors_ is null otherwise. The list may hold more colors
  // than there are points; `left` stops the output at VertexCount, so 5 colors for 3 points write
  // 3.
  void WriteColors(FloatOut& out) const override {
    std::size_t left = VertexCount;
    TVrmlListAccess::ForEach(*colors_, [&](double r, double g, double b) {
      if (left == 0) return;
      --left;
      out.Add3(LinearFromSrgb(r), LinearFromSrgb(g), LinearFromSrgb(b));
    });
  }

 private:
  const TKelVrmlMFVec3F& points_;
  const TKelVRMLMFColor* colors_;
};

}  // namespace

std::unique_ptr<PrimitiveSource> MakePointSet(const TKelVRMLGeometry& geometry, GeometryNeeds needs) {
  const TKelVrmlMFVec3F* points = needs.coord != nullptr ? needs.coord->FindPoint() : nullptr;
  if (points == nullptr || points->Count() == 0) return nullptr;
  const TKelVRMLMFColor* colors = ColorsOf(needs);
  if (colors != nullptr && colors->Count() < points->Count())
    Refuse(geometry, std::to_string(colors->Count()) + " colors for " + std::to_string(points->Count()) + " points");
  return std::make_unique<StreamedPoints>(*points, colors);
}

std::unique_ptr<PrimitiveSource> MakeLineSet(const TKelVRMLGeometry& geometry, GeometryNeeds needs) {
  const Triples points(needs.coord != nullptr ? needs.coord->FindPoint() : nullptr);
  const TKelVRMLMFColor* colorList = ColorsOf(needs);
  const Triples colors(colorList);
  const std::span<const std::int32_t> index = ValuesOf(geometry.FindCoordIndex());
  const std::span<const std::int32_t> colorIndex = ValuesOf(geometry.ColorIndex.get());

  auto mesh = std::make_unique<ExplicitMesh>();
  mesh->Mode = DrawMode::Lines;
  std::unordered_map<std::int64_t, std::uint32_t> vertices;
  // Counts the ends met so far, empty polylines included: two negative indices in a row also pass
  // over one per-polyline color.
  std::size_t polyline = 0;
  std::int64_t previous = -1;
  for (std::size_t i = 0; i <= index.size(); ++i) {
    // The size test comes first, as the last round has no index[i]. A negative index drops
    // `previous`, so no segment bridges two polylines: 0 1 2 -1 3 4 gives the segments 0-1, 1-2
    // and 3-4.
    if (i == index.size() || index[i] < 0) {
      previous = -1;
      ++polyline;
      continue;
    }
    const auto point = static_cast<std::size_t>(index[i]);
    if (point >= points.Count())
      Refuse(geometry, "coordIndex " + std::to_string(point) + " names no point (the Coordinate node holds " +
                           std::to_string(points.Count()) + ")");
    std::int64_t color = -1;
    if (colorList != nullptr) {
      // Per vertex, colorIndex runs in step with coordIndex, its -1 places included; without it
      // the point's own index picks the color. Per polyline, the polyline's number picks it,
      // through colorIndex if that has entries. A missing entry becomes -1 and is refused below.
      if (geometry.ColorPerVertex) color = colorIndex.empty() ? index[i] : i < colorIndex.size() ? colorIndex[i] : -1;
      else color = colorIndex.empty() ? static_cast<std::int64_t>(polyline)
                   : polyline < colorIndex.size() ? colorIndex[polyline]
                                                  : -1;
      if (color < 0 || static_cast<std::size_t>(color) >= colors.Count())
        Refuse(geometry, (geometry.ColorPerVertex ? "corner " + std::to_string(i) + " of coordIndex"
                                                  : "polyline " + std::to_string(polyline)) +
                             " has no color (the Color node holds " + std::to_string(colors.Count()) + ")");
    }
    // A vertex is a point in one color.
    const std::int64_t key = static_cast<std::int64_t>(point) * (static_cast<std::int64_t>(colors.Count()) + 1) + color + 1;
    // Adding 1 to the color maps "none" (-1) to 0 and keeps the points' key ranges apart: with 3
    // colors, point 2 in color 1 is 2 * 4 + 1 + 1 = 10, and the keys of point 3 start at 12.
    const auto [found, added] = vertices.try_emplace(key, 0u);
    if (added) {
      found->second = mesh->AddVertex(points.At(point));
      if (color >= 0) mesh->AddColor(colors.ColorAt(static_cast<std::size_t>(color)));
    }
    // The first point of a polyline has no partner yet, so a polyline of one point draws nothing.
    if (previous >= 0) {
      mesh->Indices.push_back(static_cast<std::uint32_t>(previous));
      mesh->Indices.push_back(found->second);
    }
    previous = found->second;
  }
  mesh->Finish();
  if (mesh->IndexCount == 0) return nullptr;
  return mesh;
}

}  // namespace KelVrmlA::gltf
