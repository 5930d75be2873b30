// glTF 2.0 from the model: the file's frame (GLB chunks, the .gltf data
// URI), what each geometry kind becomes (positions, colors kept per face,
// triangles of concave faces, normals, lines, points, solids), materials,
// the structure (transforms, USE, viewpoints, extras) and what a glTF file
// refuses before its first byte. The Khronos validator checks the same
// files in tests/gltf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "CollectingSink.h"
#include "GltfRead.h"
#include "KelVrmlA/KelVrmlA.h"
#include "test_files.h"

using namespace KelVrmlA;
using gltf_read::File;
using gltf_read::Json;

namespace {

TVrmlWriteOptions Glb() {
  TVrmlWriteOptions options;
  options.Encoding = TVrmlEncoding::GltfBinary;
  return options;
}

File WriteGlb(const TKelVRMLFile& file) { return File::Read(file.GetText(Glb())); }

struct Point {
  double x, y, z;
};

// The positions of a primitive, by vertex.
std::vector<Point> Positions(const File& file, const Json& primitive) {
  const std::vector<double> values = file.Attribute(primitive, "POSITION");
  std::vector<Point> points;
  for (std::size_t i = 0; i + 2 < values.size(); i += 3) points.push_back({values[i], values[i + 1], values[i + 2]});
  return points;
}

TKelVRMLGeometry* AddFaceSet(TKelVRMLFile& file, std::initializer_list<double> xyz,
                             std::initializer_list<std::int32_t> index) {
  TKelVRMLGeometry* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(TVrmlGeometryKind::IndexedFaceSet);
  geometry->GetCoord()->GetPoint()->AddRange(std::vector<double>(xyz));
  geometry->GetCoordIndex()->AddRange(std::vector<std::int32_t>(index));
  return geometry;
}

double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

TEST(GltfFormats, TheTableNamesBothFormsAndTheFileNamesChooseThem) {
  EXPECT_EQ(TVrmlWriteOptions::ForFileName("a/scene.glb").Encoding, TVrmlEncoding::GltfBinary);
  EXPECT_EQ(TVrmlWriteOptions::ForFileName("SCENE.GLTF").Encoding, TVrmlEncoding::GltfJson);
  EXPECT_FALSE(TVrmlWriteOptions::ForFileName("scene.glb").Gzip);
  EXPECT_EQ(VrmlFormatOf(TVrmlEncoding::GltfBinary).Title, "glTF binary");
  EXPECT_EQ(VrmlFormatOf(TVrmlEncoding::GltfJson).Title, "glTF JSON");
  EXPECT_TRUE(VrmlFormatOf(TVrmlEncoding::GltfJson).Binary);
  EXPECT_TRUE(VrmlFormatOf(TVrmlEncoding::GltfJson).GzipSuffixes.empty());
  // A single node has no glTF text of its own.
  TVrmlShape shape;
  try {
    shape.GetText(Glb());
    ADD_FAILURE() << "written";
  } catch (const EKelVrmlError& error) {
    EXPECT_STREQ(error.what(), "Cannot write a single node or value as glTF binary: only whole documents");
  }
}

// The same scene as .glb and .gltf: one JSON, the GLB's chunks aligned, the
// data URI the BIN chunk's bytes; streamed in pieces of at most 64 KiB.
TEST(GltfFile, BinaryAndJsonFormsHoldTheSameDataInPieces) {
  TKelVRMLFile file;
  TKelVRMLGeometry* points = file.AddShape()->GetGeometry();
  points->SetKind(TVrmlGeometryKind::PointSet);
  for (int i = 0; i < 30000; ++i) points->GetCoord()->GetPoint()->Add(i, i % 7, -i * 0.5);
  file.AddShape()->GetGeometry()->SetKind(TVrmlGeometryKind::Sphere);

  CollectingSink glb, gltf;
  file.Save(glb, Glb());
  TVrmlWriteOptions json;
  json.Encoding = TVrmlEncoding::GltfJson;
  file.Save(gltf, json);
  EXPECT_LE(glb.largest, TVrmlSink::kMaxPiece);
  EXPECT_LE(gltf.largest, TVrmlSink::kMaxPiece);

  const File binary = File::Read(glb.bytes);
  const File text = File::Read(gltf.bytes);
  EXPECT_EQ(binary.json["asset"]["version"].text, "2.0");
  EXPECT_FALSE(binary.json["buffers"][0].Has("uri"));
  const auto byteLength = static_cast<std::size_t>(binary.json["buffers"][0]["byteLength"].number);
  EXPECT_LE(byteLength, binary.bin.size());
  EXPECT_GT(byteLength + 4, binary.bin.size());
  EXPECT_EQ(text.bin, binary.bin.substr(0, byteLength));
  EXPECT_EQ(text.json["accessors"].Size(), binary.json["accessors"].Size());
  for (const Json& view : binary.json["bufferViews"].items)
    EXPECT_EQ(static_cast<std::size_t>(view.Has("byteOffset") ? view["byteOffset"].number : 0) % 4, 0u);
  EXPECT_EQ(Positions(binary, binary.Primitive(0)).size(), 30000u);
  EXPECT_EQ(binary.Primitive(0)["mode"].Int(), 0);
}

TEST(GltfFile, AnEmptyDocumentIsAFileWithAnEmptyScene) {
  const TKelVRMLFile file;
  const File glb = WriteGlb(file);
  EXPECT_EQ(glb.json["scenes"][0]["nodes"].Size(), 0u);
  EXPECT_FALSE(glb.json.Has("buffers"));
  EXPECT_TRUE(glb.bin.empty());
}

// Positions as float32 with their exact bounds; a face set whose vertices
// keep one color each is its own arrays, faces cut into fans, 16-bit
// indices up to 65535 vertices and 32-bit beyond.
TEST(GltfFaceSets, ColorsPerPointStayOnTheirPointsAndFacesBecomeFans) {
  TKelVRMLFile file;
  TKelVRMLGeometry* faces = AddFaceSet(file, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0.1, 0.5, 1.5, 0},
                                       {0, 1, 2, 3, -1, 3, 2, 4});
  faces->GetColor()->GetColor()->AddRange(std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0.5, 0.5, 0.5});
  const File glb = WriteGlb(file);
  const Json& primitive = glb.Primitive(0);
  EXPECT_EQ(Positions(glb, primitive).size(), 5u);
  EXPECT_EQ(glb.Indices(primitive), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 3, 2, 4}));
  const Json& position = glb.Accessor(primitive["attributes"]["POSITION"].Int());
  EXPECT_EQ(position["max"][1].number, 1.5);
  EXPECT_EQ(position["max"][2].number, static_cast<double>(0.1f));
  const std::vector<double> colors = glb.Attribute(primitive, "COLOR_0");
  ASSERT_EQ(colors.size(), 15u);
  EXPECT_NEAR(colors[12], SrgbToLinear(0.5), 1e-5);  // written as linear light
  EXPECT_EQ(glb.Accessor(primitive["indices"].Int())["componentType"].Int(), 5123);
  EXPECT_FALSE(primitive["attributes"].Has("NORMAL"));  // flat: readers make them
  // Colors replace the diffuse color; no Material: unlit.
  const Json& material = glb.Material(primitive);
  EXPECT_TRUE(material["extensions"].Has("KHR_materials_unlit"));
  EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorFactor"][0].number, 1);

  TKelVRMLFile large;
  TKelVRMLGeometry* strip = AddFaceSet(large, {}, {});
  for (int i = 0; i < 70000; ++i) strip->GetCoord()->GetPoint()->Add(i, i % 2, 0);
  for (int i = 0; i + 2 < 70000; i += 2) strip->GetCoordIndex()->AddRange(std::vector<std::int32_t>{i, i + 1, i + 2, -1});
  const File wide = WriteGlb(large);
  EXPECT_EQ(wide.Accessor(wide.Primitive(0)["indices"].Int())["componentType"].Int(), 5125);
  EXPECT_EQ(wide.Indices(wide.Primitive(0))[3 * 34998 + 2], 69998u);
}

// colorPerVertex FALSE: every triangle of a face takes that face's color,
// whatever its neighbours hold, also through a colorIndex; colors per
// corner through colorIndex split the points they differ on.
TEST(GltfFaceSets, ColorsPerFaceAndPerCornerNeverBlend) {
  struct Case {
    const char* name;
    bool perVertex;
    std::vector<std::int32_t> colorIndex;
    // The color of each triangle's corners, in order.
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"per face", false, {}, {0, 0, 0, 0, 0, 0, 1, 1, 1}},
      {"per face indexed", false, {2, 0}, {2, 2, 2, 2, 2, 2, 0, 0, 0}},
      {"per corner indexed", true, {0, 0, 1, 1, -1, 2, 2, 2, -1}, {0, 0, 1, 0, 1, 1, 2, 2, 2}},
  };
  const std::vector<double> palette = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKelVRMLFile file;
    TKelVRMLGeometry* faces = AddFaceSet(file, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 1, 0}, {0, 1, 2, 3, -1, 2, 1, 4, -1});
    faces->ColorPerVertex = c.perVertex;
    faces->GetColor()->GetColor()->AddRange(palette);
    if (!c.colorIndex.empty()) {
      faces->ColorIndex = std::make_unique<TKelVRMLMFInt32>();
      faces->ColorIndex->AddRange(c.colorIndex);
    }
    const File glb = WriteGlb(file);
    const Json& primitive = glb.Primitive(0);
    const std::vector<double> colors = glb.Attribute(primitive, "COLOR_0");
    const std::vector<std::uint32_t> index = glb.Indices(primitive);
    ASSERT_EQ(index.size(), c.expected.size());
    for (std::size_t i = 0; i < index.size(); ++i) {
      const std::size_t expected = static_cast<std::size_t>(c.expected[i]);
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(colors[3 * index[i] + k], palette[3 * expected + k]) << "corner " << i;
    }
  }
}

double TriangleArea(const Point& a, const Point& b, const Point& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
  return (ux * vy - uy * vx) / 2;
}

// convex FALSE: concave faces, corners on a straight line and a face that
// touches itself are covered exactly once by triangles that turn as the
// face does; convex TRUE keeps the fan viewers draw.
TEST(GltfFaceSets, ConcaveFacesAreCutIntoTrianglesInsideThem) {
  struct Case {
    const char* name;
    std::vector<double> xy;
    double area;
  };
  const Case cases[] = {
      {"arrow", {0, 0, 4, 0, 4, 4, 2, 1, 0, 4}, 10},
      {"comb", {0, 0, 5, 0, 5, 3, 4, 3, 4, 1, 3, 1, 3, 3, 2, 3, 2, 1, 1, 1, 1, 3, 0, 3}, 11},
      {"collinear corners", {0, 0, 1, 0, 2, 0, 3, 0, 3, 1, 2, 1, 2, 2, 1, 2, 0, 2, 0, 1}, 5},
      {"keyhole", {0, 0, 4, 0, 4, 4, 0, 4, 0, 2, 1, 2, 1, 3, 3, 3, 3, 1, 1, 1, 1, 2, 0, 2}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool ccw : {true, false}) {
      TKelVRMLFile file;
      TKelVRMLGeometry* face = AddFaceSet(file, {}, {});
      std::vector<double> xy = c.xy;
      const std::size_t n = xy.size() / 2;
      for (std::size_t i = 0; i < n; ++i) {
        // Clockwise for ccw FALSE, so that the face still looks to +Z.
        const std::size_t k = ccw ? i : n - 1 - i;
        face->GetCoord()->GetPoint()->Add(xy[2 * k], xy[2 * k + 1], 0);
        face->GetCoordIndex()->Add(static_cast<std::int32_t>(i));
      }
      face->Convex = false;
      face->Ccw = ccw;
      const File glb = WriteGlb(file);
      const std::vector<Point> points = Positions(glb, glb.Primitive(0));
      const std::vector<std::uint32_t> index = glb.Indices(glb.Primitive(0));
      double covered = 0;
      for (std::size_t t = 0; t < index.size(); t += 3) {
        const double area = TriangleArea(points[index[t]], points[index[t + 1]], points[index[t + 2]]);
        EXPECT_GE(area, 0) << "triangle " << t / 3 << " turns the wrong way";
        covered += area;
      }
      EXPECT_NEAR(covered, c.area, 1e-9) << (ccw ? "ccw" : "cw");
    }
  }
  // A self-intersecting bow tie still gets n - 2 triangles.
  TKelVRMLFile file;
  TKelVRMLGeometry* bowTie = AddFaceSet(file, {0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0}, {0, 1, 2, 3});
  bowTie->Convex = false;
  EXPECT_LE(WriteGlb(file).Indices(WriteGlb(file).Primitive(0)).size(), 6u);
}

// Normals as viewers make them: a crease angle below the cube's edges keeps
// each face flat (24 vertices, axis normals); one above them smooths every
// corner (8 vertices); ccw FALSE turns normals and triangles around, solid
// FALSE draws both sides.
TEST(GltfFaceSets, CreaseAngleCcwAndSolidAsViewersTakeThem) {
  const auto cube = [](TKelVRMLFile& file, double crease, bool ccw) {
    TKelVRMLGeometry* g = AddFaceSet(file, {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1},
                                     {0, 3, 2, 1, -1, 4, 5, 6, 7, -1, 0, 1, 5, 4, -1, 2, 3, 7, 6, -1, 0, 4, 7, 3, -1, 1, 2, 6, 5, -1});
    g->CreaseAngle = crease;
    g->Ccw = ccw;
    if (!ccw) {
      // The same outward faces, listed clockwise.
      std::vector<std::int32_t> reversed;
      std::vector<std::int32_t> face;
      for (std::int32_t i : g->GetCoordIndex()->Values()) {
        if (i >= 0) {
          face.push_back(i);
          continue;
        }
        reversed.insert(reversed.end(), face.rbegin(), face.rend());
        reversed.push_back(-1);
        face.clear();
      }
      g->GetCoordIndex()->Clear();
      g->GetCoordIndex()->AddRange(reversed);
    }
    return g;
  };
  for (const bool ccw : {true, false}) {
    SCOPED_TRACE(ccw ? "ccw" : "cw");
    TKelVRMLFile sharp;
    cube(sharp, 0.5, ccw);
    const File flat = WriteGlb(sharp);
    const std::vector<Point> points = Positions(flat, flat.Primitive(0));
    const std::vector<double> normals = flat.Attribute(flat.Primitive(0), "NORMAL");
    ASSERT_EQ(points.size(), 24u);
    // Each normal points out along one axis, the way of its point.
    for (std::size_t v = 0; v < points.size(); ++v) {
      const double dot = points[v].x * normals[3 * v] + points[v].y * normals[3 * v + 1] + points[v].z * normals[3 * v + 2];
      EXPECT_NEAR(dot, 1, 1e-6) << v;
    }
    TKelVRMLFile round;
    cube(round, 3, ccw);
    const File smooth = WriteGlb(round);
    const std::vector<double> corners = smooth.Attribute(smooth.Primitive(0), "NORMAL");
    ASSERT_EQ(corners.size(), 24u);
    EXPECT_NEAR(corners[0] * corners[0] + corners[1] * corners[1] + corners[2] * corners[2], 1, 1e-6);
    EXPECT_NEAR(std::fabs(corners[0]), 1 / std::sqrt(3.0), 1e-6);
    // Triangles turn outwards either way.
    const std::vector<Point> p = Positions(smooth, smooth.Primitive(0));
    const std::vector<std::uint32_t> index = smooth.Indices(smooth.Primitive(0));
    for (std::size_t t = 0; t < index.size(); t += 3) {
      const Point a = p[index[t]], b = p[index[t + 1]], c = p[index[t + 2]];
      const double nx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
      const double ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
      const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      EXPECT_GT(nx * (a.x + b.x + c.x) + ny * (a.y + b.y + c.y) + nz * (a.z + b.z + c.z), 0) << t / 3;
    }
  }
  TKelVRMLFile open;
  cube(open, 0, true)->Solid = false;
  const File twoSided = WriteGlb(open);
  EXPECT_TRUE(twoSided.Material(twoSided.Primitive(0))["doubleSided"].boolean);
}

// A grid's points at i xSpacing, height, j zSpacing, two triangles a cell
// facing up; colors a cell split the points.
TEST(GltfGrids, ElevationGridsStreamPointsOrSplitCells) {
  TKelVRMLFile file;
  TKelVRMLGeometry* grid = file.AddShape()->GetGeometry();
  grid->SetKind(TVrmlGeometryKind::ElevationGrid);
  grid->XDimension = 3;
  grid->ZDimension = 2;
  grid->XSpacing = 2;
  grid->ZSpacing = 0.5;
  grid->GetHeight()->AddRange(std::vector<double>{0, 1, 2, 3, 4, 5});
  const File glb = WriteGlb(file);
  const std::vector<Point> points = Positions(glb, glb.Primitive(0));
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[5].x, 4);
  EXPECT_EQ(points[5].y, 5);
  EXPECT_EQ(points[5].z, 0.5);
  const std::vector<std::uint32_t> index = glb.Indices(glb.Primitive(0));
  ASSERT_EQ(index.size(), 12u);
  for (std::size_t t = 0; t < index.size(); t += 3) {
    const Point a = points[index[t]], b = points[index[t + 1]], c = points[index[t + 2]];
    EXPECT_GT((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z), 0) << "faces down";
  }

  grid->ColorPerVertex = false;
  grid->GetColor()->GetColor()->AddRange(std::vector<double>{1, 0, 0, 0, 0, 1});
  const File cells = WriteGlb(file);
  const std::vector<double> colors = cells.Attribute(cells.Primitive(0), "COLOR_0");
  const std::vector<std::uint32_t> cellIndex = cells.Indices(cells.Primitive(0));
  for (std::size_t i = 0; i < cellIndex.size(); ++i) EXPECT_EQ(colors[3 * cellIndex[i]], i < 6 ? 1 : 0) << i;
}

// Lines: a segment a pair of indices, unlit in the emissive color, colors a
// polyline split the points; points unlit in their colors.
TEST(GltfLinesAndPoints, LinesAndPointsAreUnlitInTheirColors) {
  TKelVRMLFile file;
  TVrmlShape* shape = file.AddShape();
  shape->GetAppearance()->GetMaterial()->EmissiveColor.SetValue(1, 0.5, 0);
  TKelVRMLGeometry* lines = shape->GetGeometry();
  lines->SetKind(TVrmlGeometryKind::IndexedLineSet);
  lines->GetCoord()->GetPoint()->AddRange(std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0});
  lines->GetCoordIndex()->AddRange(std::vector<std::int32_t>{0, 1, 2, -1, 2, 0});
  const File glb = WriteGlb(file);
  EXPECT_EQ(glb.Primitive(0)["mode"].Int(), 1);
  EXPECT_EQ(glb.Indices(glb.Primitive(0)), (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 0}));
  const Json& material = glb.Material(glb.Primitive(0));
  EXPECT_TRUE(material["extensions"].Has("KHR_materials_unlit"));
  EXPECT_NEAR(material["pbrMetallicRoughness"]["baseColorFactor"][1].number, SrgbToLinear(0.5), 1e-5);
  EXPECT_EQ(glb.json["extensionsUsed"][0].text, "KHR_materials_unlit");

  lines->ColorPerVertex = false;
  lines->GetColor()->GetColor()->AddRange(std::vector<double>{1, 0, 0, 0, 0, 1});
  const File colored = WriteGlb(file);
  EXPECT_EQ(Positions(colored, colored.Primitive(0)).size(), 5u);  // points 2 and 0 in both colors
}

// The solids' tessellations: a box's faces at its size, a sphere's points on
// its radius with normals out of its center, caps where the flags ask.
TEST(GltfSolids, SolidsAreTessellatedAtTheirSizes) {
  struct Case {
    TVrmlGeometryKind kind;
    double radius, height;
    bool side, top, bottom;
    Point min, max;
  };
  const Case cases[] = {
      {TVrmlGeometryKind::Sphere, 2, 0, true, true, true, {-2, -2, -2}, {2, 2, 2}},
      {TVrmlGeometryKind::Cylinder, 0.5, 3, true, false, true, {-0.5, -1.5, -0.5}, {0.5, 1.5, 0.5}},
      {TVrmlGeometryKind::Cone, 1, 2, false, false, true, {-1, -1, -1}, {1, -1, 1}},
      {TVrmlGeometryKind::Extrusion, 0, 0, true, true, true, {-1, 0, -1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    TKelVRMLFile file;
    TKelVRMLGeometry* g = file.AddShape()->GetGeometry();
    g->SetKind(c.kind);
    g->Radius = c.radius;
    g->Height = c.height;
    g->Side = c.side;
    g->Top = c.top;
    g->Bottom = c.bottom;
    const File glb = WriteGlb(file);
    SCOPED_TRACE(g->NodeType);
    const Json& position = glb.Accessor(glb.Primitive(0)["attributes"]["POSITION"].Int());
    EXPECT_NEAR(position["min"][0].number, c.min.x, 1e-6);
    EXPECT_NEAR(position["min"][1].number, c.min.y, 1e-6);
    EXPECT_NEAR(position["max"][1].number, c.max.y, 1e-6);
    EXPECT_NEAR(position["max"][2].number, c.max.z, 1e-6);
    const std::vector<double> normals = glb.Attribute(glb.Primitive(0), "NORMAL");
    for (std::size_t i = 0; i < normals.size(); i += 3)
      ASSERT_NEAR(normals[i] * normals[i] + normals[i + 1] * normals[i + 1] + normals[i + 2] * normals[i + 2], 1, 1e-5);
  }
  TKelVRMLFile file;
  file.AddShape()->GetGeometry()->GetSize()->SetValue(4, 1, 2);
  const File box = WriteGlb(file);
  EXPECT_EQ(Positions(box, box.Primitive(0)).size(), 24u);
  EXPECT_EQ(box.Accessor(box.Primitive(0)["attributes"]["POSITION"].Int())["max"][0].number, 2);
}

// Material: diffuse, emissive and transparency as the base color, emissive
// factor and blending, shininess as roughness; a texture's color replaces
// the diffuse one.
TEST(GltfMaterials, MaterialsKeepTheirColors) {
  TKelVRMLFile file;
  TVrmlShape* shape = file.AddShape();
  TVrmlMaterial* material = shape->GetAppearance()->GetMaterial();
  material->DefName = "paint";
  material->DiffuseColor.SetValue(1, 0.5, 0);
  material->EmissiveColor.SetValue(0, 0, 0.2);
  material->Transparency = 0.25;
  material->Shininess = 0.75;
  shape->GetGeometry();
  const File glb = WriteGlb(file);
  const Json& m = glb.Material(glb.Primitive(0));
  EXPECT_EQ(m["name"].text, "paint");
  EXPECT_EQ(m["pbrMetallicRoughness"]["baseColorFactor"][0].number, 1);
  EXPECT_NEAR(m["pbrMetallicRoughness"]["baseColorFactor"][1].number, SrgbToLinear(0.5), 1e-5);
  EXPECT_EQ(m["pbrMetallicRoughness"]["baseColorFactor"][3].number, 0.75);
  EXPECT_NEAR(m["emissiveFactor"][2].number, SrgbToLinear(0.2), 1e-5);
  EXPECT_EQ(m["alphaMode"].text, "BLEND");
  EXPECT_EQ(m["pbrMetallicRoughness"]["roughnessFactor"].number, 0.25);
  EXPECT_EQ(m["pbrMetallicRoughness"]["metallicFactor"].number, 0);
  EXPECT_FALSE(m.Has("extensions"));
}

// Point p through a node's translation, rotation (quaternion) and scale.
Point Through(const Json& node, Point p) {
  if (node.Has("scale")) p = {p.x * node["scale"][0].number, p.y * node["scale"][1].number, p.z * node["scale"][2].number};
  if (node.Has("rotation")) {
    const double x = node["rotation"][0].number, y = node["rotation"][1].number, z = node["rotation"][2].number,
                 w = node["rotation"][3].number;
    const double tx = 2 * (y * p.z - z * p.y), ty = 2 * (z * p.x - x * p.z), tz = 2 * (x * p.y - y * p.x);
    p = {p.x + w * tx + (y * tz - z * ty), p.y + w * ty + (z * tx - x * tz), p.z + w * tz + (x * ty - y * tx)};
  }
  if (node.Has("translation"))
    p = {p.x + node["translation"][0].number, p.y + node["translation"][1].number, p.z + node["translation"][2].number};
  return p;
}

// Point p through VRML's T C R SR S -SR -C.
Point ThroughVrml(const TVrmlTransform& t, Point p) {
  const auto rotate = [](const TKelVRMLSFRotation& r, Point v) {
    const double length = std::sqrt(r.X() * r.X() + r.Y() * r.Y() + r.Z() * r.Z());
    const double x = r.X() / length, y = r.Y() / length, z = r.Z() / length, c = std::cos(r.Angle), s = std::sin(r.Angle);
    const double d = x * v.x + y * v.y + z * v.z;
    return Point{v.x * c + (y * v.z - z * v.y) * s + x * d * (1 - c), v.y * c + (z * v.x - x * v.z) * s + y * d * (1 - c),
                 v.z * c + (x * v.y - y * v.x) * s + z * d * (1 - c)};
  };
  const TKelVrmlSFVec3F c = t.CenterValue(), s = t.ScaleValue(), tr = t.TranslationValue();
  TKelVRMLSFRotation back = t.ScaleOrientationValue();
  back.Angle = -back.Angle;
  p = {p.x - c.X, p.y - c.Y, p.z - c.Z};
  p = rotate(back, p);
  p = {p.x * s.X, p.y * s.Y, p.z * s.Z};
  p = rotate(t.ScaleOrientationValue(), p);
  p = rotate(t.RotationValue(), p);
  return {p.x + c.X + tr.X, p.y + c.Y + tr.Y, p.z + c.Z + tr.Z};
}

// A Transform moves points as VRML says, its center and scale orientation
// folded in (three nodes where a turned non-uniform scale needs them).
TEST(GltfStructure, TransformsMovePointsAsVrmlDoes) {
  for (const bool turnedScale : {false, true}) {
    TKelVRMLFile file;
    TVrmlTransform* t = file.AddTransform();
    t->DefName = "moved";
    t->GetTranslation()->SetValue(1, 2, 3);
    t->GetRotation()->SetValue(0, 1, 1, 0.7);
    t->GetScale()->SetValue(2, 3, 0.5);
    t->Center = std::make_unique<TKelVrmlSFVec3F>(0.5, -1, 2);
    if (turnedScale) t->ScaleOrientation = std::make_unique<TKelVRMLSFRotation>(1, 0, 0, 0.4);
    t->AddShape()->GetGeometry();
    const File glb = WriteGlb(file);
    EXPECT_EQ(glb.json["nodes"][0]["name"].text, "moved");
    // Down the chain of nodes to the shape.
    std::vector<const Json*> chain;
    for (const Json* node = &glb.json["nodes"][0];; node = &glb.json["nodes"][static_cast<std::size_t>(node->operator[]("children")[0].Int())]) {
      chain.push_back(node);
      if (!node->Has("children")) break;
    }
    EXPECT_EQ(chain.size(), turnedScale ? 4u : 2u);
    for (const Point p : {Point{1, 0, 0}, Point{0.3, -2, 5}}) {
      Point q = p;
      for (std::size_t i = chain.size(); i-- > 0;) q = Through(*chain[i], q);
      const Point expected = ThroughVrml(*t, p);
      EXPECT_NEAR(q.x, expected.x, 1e-9);
      EXPECT_NEAR(q.y, expected.y, 1e-9);
      EXPECT_NEAR(q.z, expected.z, 1e-9);
    }
  }
}

// A USE of a geometry's shape is the same mesh; a USE of a group copies its
// nodes (glTF shares none) with the same meshes; names stay.
TEST(GltfStructure, UseSharesMeshesAndCopiesGroups) {
  TKelVRMLFile file;
  TVrmlGroup* tree = file.AddGroup();
  tree->DefName = "tree";
  TVrmlShape* cone = tree->AddShape();
  cone->DefName = "cone";
  cone->GetGeometry()->SetKind(TVrmlGeometryKind::Cone);
  tree->AddShape()->SetRawText("USE cone");
  for (int i = 0; i < 2; ++i) file.AddTransform()->AddGroup()->SetRawText("USE tree");
  const File glb = WriteGlb(file);
  EXPECT_EQ(glb.json["meshes"].Size(), 1u);
  int withMesh = 0, trees = 0;
  for (const Json& node : glb.json["nodes"].items) {
    withMesh += node.Has("mesh") ? 1 : 0;
    trees += node.Has("name") && node["name"].text == "tree" ? 1 : 0;
  }
  EXPECT_EQ(withMesh, 6);
  EXPECT_EQ(trees, 3);
  EXPECT_EQ(glb.json["nodes"].Size(), 3u * 3 + 2);
}

// Nested groups of any depth become nested nodes without recursion.
TEST(GltfStructure, DeeplyNestedGroupsAreWritten) {
  constexpr int kDepth = 100000;
  TKelVRMLFile file;
  TVrmlGroup* group = file.AddGroup();
  for (int i = 1; i < kDepth; ++i) group = group->AddGroup();
  group->AddShape()->GetGeometry();
  const File glb = WriteGlb(file);
  EXPECT_EQ(glb.json["nodes"].Size(), static_cast<std::size_t>(kDepth) + 1);
  EXPECT_EQ(glb.json["nodes"][kDepth]["mesh"].Int(), 0);
}

// Viewpoints are cameras where they stand and look; the first background
// and anchors' links are extras.
TEST(GltfStructure, ViewpointsBackgroundAndAnchorsAreKept) {
  TKelVRMLFile file;
  TVrmlViewpoint* view = file.AddViewpoint();
  view->Description = "Front";
  view->GetPosition()->SetValue(0, 2, 12);
  view->GetOrientation()->SetValue(0, 1, 0, std::numbers::pi / 2);
  view->FieldOfView = 0.5;
  TVrmlBackground* sky = file.AddBackground();
  sky->GetSkyColor()->Add(0.2, 0.2, 1);
  TVrmlAnchor* anchor = file.AddAnchor();
  anchor->GetUrl()->Add("https://example.org/");
  anchor->Description = "More";
  anchor->AddShape()->GetGeometry();
  const File glb = WriteGlb(file);
  const Json& camera = glb.json["cameras"][0];
  EXPECT_EQ(camera["name"].text, "Front");
  EXPECT_EQ(camera["perspective"]["yfov"].number, 0.5);
  EXPECT_GT(camera["perspective"]["zfar"].number, 12);
  const Json& node = glb.json["nodes"][0];
  EXPECT_EQ(node["camera"].Int(), 0);
  EXPECT_EQ(node["translation"][2].number, 12);
  EXPECT_NEAR(node["rotation"][1].number, std::sin(std::numbers::pi / 4), 1e-12);
  const Json& background = glb.json["scenes"][0]["extras"]["background"];
  EXPECT_EQ(background["skyColor"][0][2].number, 1);
  EXPECT_EQ(glb.json["nodes"][1]["extras"]["url"][0].text, "https://example.org/");
  EXPECT_EQ(glb.json["nodes"][1]["extras"]["description"].text, "More");
}

// What the shared check refuses is refused the same way; what glTF cannot
// hold is refused naming the node, before the first byte reaches the sink.
TEST(GltfRefusals, RefusedDocumentsLeaveNothingInTheSink) {
  struct Case {
    const char* name;
    void (*build)(TKelVRMLFile&);
    const char* message;
  };
  const Case cases[] = {
      {"NaN", [](TKelVRMLFile& f) { f.AddTransform()->GetTranslation()->SetValue(0, std::nan(""), 0); },
       "Cannot write NaN in Transform.translation"},
      {"movie",
       [](TKelVRMLFile& f) {
         TKelVRMLTexture* t = f.AddShape()->GetAppearance()->GetTexture();
         t->SetTextureKind(TVrmlTextureKind::MovieTexture);
         t->Url = "clip.mpg";
       },
       "Cannot write MovieTexture clip.mpg in glTF: glTF has no movies"},
      {"missing image",
       [](TKelVRMLFile& f) {
         TVrmlShape* s = f.AddShape();
         s->GetAppearance()->GetTexture()->Url = "no-such-image.png";
         s->GetGeometry();
       },
       "Cannot write ImageTexture in glTF: cannot read the image ./no-such-image.png: No such file or directory"},
      {"index", [](TKelVRMLFile& f) { AddFaceSet(f, {0, 0, 0}, {0, 1, 2}); },
       "Cannot write IndexedFaceSet in glTF: coordIndex 1 names no point (the Coordinate node holds 1)"},
      {"use cycle", [](TKelVRMLFile& f) {
         TVrmlGroup* g = f.AddGroup();
         g->DefName = "g";
         g->AddGroup()->SetRawText("USE g");
       },
       "Cannot write USE g inside the node it names (Group g)"},
      {"use before def", [](TKelVRMLFile& f) { f.AddShape()->SetRawText("USE later"); },
       "Cannot write USE later: no node before it has that DEF name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKelVRMLFile file;
    c.build(file);
    std::string bytes;
    TVrmlStringSink sink(bytes);
    TVrmlWriteOptions options = Glb();
    options.ResourceFolder = ".";
    try {
      file.Save(sink, options);
      ADD_FAILURE() << "written";
    } catch (const EKelVrmlError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_TRUE(bytes.empty());
    EXPECT_THROW(file.Check(options), EKelVrmlError);
  }
}

}  // namespace
