// The examples' glTF files read by programs that share no code with
// KelVrmlA: assimp and tovrmlx3d (view3dscene's reader) count the nodes,
// meshes, vertices and triangles the model implies; view3dscene draws each
// example's .glb like its .wrl; Qt decodes the embedded PNG of a GIF
// texture to the GIF's own pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExampleTable.h"
#include "GltfCases.h"
#include "GltfRead.h"
#include "test_files.h"
#include "vrml_independent_checks.h"

namespace {

namespace fs = std::filesystem;
using gltf_read::File;
using gltf_read::Json;

// VRML text with every float's digits, so that it holds the positions the
// glTF file holds.
std::string Save(const KelVrmlA::TKelVRMLFile& file, const std::string& path) {
  KelVrmlA::TVrmlWriteOptions options = KelVrmlA::TVrmlWriteOptions::ForFileName(path);
  options.Precision = KelVrmlA::TVrmlWriteOptions::kFloat32Exact;
  file.SaveToFile(path, options);
  return path;
}

// What a reader should find: meshes (one a primitive) as "vertices faces
// kind", sorted.
struct Counts {
  int nodes = 0, meshNodes = 0, cameras = 0;
  int pointNodes = 0;  // nodes that draw points
  std::multiset<std::string> meshes;
  long triangles = 0;  // over every node that draws a mesh
};

Counts CountsOfFile(const File& file) {
  Counts counts;
  counts.nodes = static_cast<int>(file.json["nodes"].Size());
  counts.cameras = file.json.Has("cameras") ? static_cast<int>(file.json["cameras"].Size()) : 0;
  std::vector<long> meshTriangles;
  for (const Json& mesh : file.json["meshes"].items) {
    const Json& primitive = mesh["primitives"][0];
    const int mode = primitive["mode"].Int();
    const std::size_t vertices = static_cast<std::size_t>(file.Accessor(primitive["attributes"]["POSITION"].Int())["count"].number);
    std::size_t faces = vertices;
    if (primitive.Has("indices"))
      faces = file.Indices(primitive).size() / (mode == 4 ? 3 : mode == 1 ? 2 : 1);
    const char* kind = mode == 4 ? "triangle" : mode == 1 ? "line" : "point";
    counts.meshes.insert(std::to_string(vertices) + " " + std::to_string(faces) + " " + kind);
    meshTriangles.push_back(mode == 4 ? static_cast<long>(faces) : 0);
  }
  for (const Json& node : file.json["nodes"].items)
    if (node.Has("mesh")) {
      const std::size_t mesh = static_cast<std::size_t>(node["mesh"].Int());
      ++counts.meshNodes;
      counts.triangles += meshTriangles[mesh];
      counts.pointNodes += file.Primitive(mesh)["mode"].Int() == 0 ? 1 : 0;
    }
  return counts;
}

// assimp info: its node count (with a root of its own), meshes, cameras and
// each mesh's "[vertices / bones / faces | type]".
Counts CountsOfAssimp(const std::string& output) {
  Counts counts;
  std::smatch match;
  const auto number = [&](const char* label) {
    const std::regex line(std::string(label) + R"(:\s+(\d+))");
    return std::regex_search(output, match, line) ? std::stoi(match[1]) : -1;
  };
  counts.nodes = number("Nodes");
  counts.cameras = number("Cameras");
  const std::regex mesh(R"(\d+ \(.*\): \[(\d+) / \d+ / (\d+) \| (\w+)\])");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), mesh); it != std::sregex_iterator(); ++it)
    counts.meshes.insert((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
  return counts;
}

// tovrmlx3d's X3D: shapes, viewpoints and the triangles of its triangle
// sets (numbers in each "index [ ... ]").
Counts CountsOfTovrmlx3d(const std::string& x3d) {
  Counts counts;
  std::istringstream in(x3d);
  std::string word;
  bool inIndex = false, inTriangles = false;
  long indices = 0;
  while (in >> word) {
    if (word == "Shape") ++counts.meshNodes;
    if (word == "Viewpoint") ++counts.cameras;
    if (word == "IndexedTriangleSet") inTriangles = true;
    if (word == "IndexedLineSet" || word == "PointSet") inTriangles = false;
    if (word == "index" && inTriangles) {
      inIndex = true;
      continue;
    }
    if (inIndex && word == "]") {
      inIndex = false;
      counts.triangles += indices / 3;
      indices = 0;
    } else if (inIndex && word != "[") {
      std::istringstream numbers(word);
      for (std::string n; std::getline(numbers, n, ',');)
        if (!n.empty()) ++indices;
    }
  }
  return counts;
}

std::string SortedText(const std::multiset<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + "; ";
  return text;
}

class GltfReaders : public testing::Test {
 protected:
  void SetUp() override { fs::copy_file(KELVRML_TEST_TEXTURE, folder / "kel_logo2.gif"); }
  test_files::ScratchFolder folder{"gltf-readers"};
};

// The surfaces' meshes as their lists imply: 41 x 41 points, two triangles
// a cell, and each reader agrees with the file on every mesh.
TEST_F(GltfReaders, AssimpAndTovrmlx3dCountWhatTheModelImplies) {
  for (const KelScenes::TExample& example : KelScenes::Examples()) {
    SCOPED_TRACE(example.Id);
    KelVrmlA::TKelVRMLFile file;
    example.Build(file);
    const std::string path = Save(file, folder / ("scene" + std::to_string(example.Id) + ".glb"));
    const Counts expected = CountsOfFile(File::Read(test_files::ReadFile(path)));

    // Raw: without assimp's own joining of vertices and sorting of faces.
    const auto assimp = vrml_independent::RunTool({"assimp", "info", path, "--raw"});
    ASSERT_EQ(assimp.exitStatus, 0) << assimp.errorOutput;
    const Counts read = CountsOfAssimp(assimp.output);
    // assimp puts the scene's nodes under a root of its own.
    EXPECT_EQ(read.nodes, expected.nodes + 1);
    EXPECT_EQ(read.cameras, expected.cameras);
    EXPECT_EQ(SortedText(read.meshes), SortedText(expected.meshes));

    const auto converted = vrml_independent::ConvertWithTovrmlx3d(path, true);
    ASSERT_EQ(converted.exitStatus, 0) << converted.errorOutput;
    const Counts castle = CountsOfTovrmlx3d(converted.output);
    // view3dscene 4.2 reads no glTF points; it says so once per point set.
    EXPECT_EQ(castle.meshNodes, expected.meshNodes - expected.pointNodes);
    EXPECT_EQ(castle.cameras, expected.cameras);
    EXPECT_EQ(castle.triangles, expected.triangles);
    std::string messages = converted.errorOutput;
    const std::string points = "tovrmlx3d: Warning: glTF: Primitive mode not implemented (in non-indexed) mode: Points\n";
    for (auto at = messages.find(points); at != std::string::npos; at = messages.find(points)) messages.erase(at, points.size());
    EXPECT_EQ(messages, "");
  }
  // The model's own numbers for the surfaces: the face sets' triangles and
  // the grid's two a cell; where every point keeps one color and the faces
  // are flat, the points are the vertices.
  for (const int id : {32, 42, 101}) {
    SCOPED_TRACE(id);
    KelVrmlA::TKelVRMLFile file;
    KelScenes::FindExample(id)->Build(file);
    std::string mesh;
    for (int n = 0; n < file.NodeCount(); ++n) {
      const auto* shape = dynamic_cast<const KelVrmlA::TVrmlShape*>(file.GetNode(n));
      const KelVrmlA::TKelVRMLGeometry* g = shape != nullptr ? shape->FindGeometry() : nullptr;
      if (g == nullptr) continue;
      if (g->Kind() == KelVrmlA::TVrmlGeometryKind::ElevationGrid) {
        const long x = g->XDimension, z = g->ZDimension;
        mesh = std::to_string(x * z) + " " + std::to_string(2 * (x - 1) * (z - 1)) + " triangle";
      } else if (g->Kind() == KelVrmlA::TVrmlGeometryKind::IndexedFaceSet) {
        long triangles = 0, corners = 0;
        for (const std::int32_t i : g->FindCoordIndex()->Values()) {
          if (i >= 0) {
            ++corners;
            continue;
          }
          triangles += corners >= 3 ? corners - 2 : 0;
          corners = 0;
        }
        triangles += corners >= 3 ? corners - 2 : 0;
        const bool streamed = g->CreaseAngle == 0;
        mesh = (streamed ? std::to_string(g->FindCoord()->FindPoint()->Count()) : std::string("*")) + " " +
               std::to_string(triangles) + " triangle";
      }
    }
    ASSERT_FALSE(mesh.empty());
    const auto assimp = vrml_independent::RunTool({"assimp", "info", Save(file, folder / "surface.glb"), "--raw"});
    const Counts read = CountsOfAssimp(assimp.output);
    const bool found = std::any_of(read.meshes.begin(), read.meshes.end(), [&](const std::string& m) {
      return mesh.starts_with("*") ? m.ends_with(mesh.substr(1)) : m == mesh;
    });
    EXPECT_TRUE(found) << mesh << " in " << SortedText(read.meshes);
  }
}

// Qt reads the PNG that the writer made of the examples' GIF as the pixels
// Qt reads from the GIF itself.
TEST_F(GltfReaders, GifTexturesBecomePngsOfTheSamePixels) {
  KelVrmlA::TKelVRMLFile file;
  KelVrmlA::TVrmlShape* shape = file.AddShape();
  shape->GetAppearance()->GetTexture()->Url = "kel_logo2.gif";
  shape->GetGeometry();
  const File glb = File::Read(test_files::ReadFile(Save(file, folder / "gif.glb")));
  const Json& image = glb.json["images"][0];
  ASSERT_EQ(image["mimeType"].text, "image/png");
  const Json& view = glb.json["bufferViews"][static_cast<std::size_t>(image["bufferView"].Int())];
  const std::string png = glb.bin.substr(static_cast<std::size_t>(view["byteOffset"].number),
                                         static_cast<std::size_t>(view["byteLength"].number));
  QImage converted;
  ASSERT_TRUE(converted.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
  const QImage original(QString::fromStdString(folder / "kel_logo2.gif"));
  ASSERT_FALSE(original.isNull());
  EXPECT_EQ(converted.convertToFormat(QImage::Format_ARGB32), original.convertToFormat(QImage::Format_ARGB32));
}

// view3dscene's picture of the .glb against its picture of the .wrl, the
// VRML file without its Background (glTF keeps it only in extras), so that
// both show the viewer's own clear color: where the VRML picture shows the
// scene, the glTF picture shows the same colors. A camera that looks away,
// lost colors or a mirrored texture fail. The glTF picture may show more:
// the greeting that view3dscene leaves out of the VRML file of "Geometrical
// figures", and view3dscene 4.2 joins the segments of glTF lines into one
// strip.
struct Likeness {
  int drawn = 0;  // pixels of the scene in the VRML picture
  int alike = 0;  // of those, pixels of about the same color in the glTF one
};

int Linear(int srgb) {
  const double c = srgb / 255.0;
  return static_cast<int>(std::lround(255 * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4))));
}

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The same hue within 20 degrees where both are colorful; grays of a
// brightness within a factor of three.
bool SameHue(QRgb a, QRgb b) {
  const QColor ca(a), cb(b);
  const bool colorfulA = ca.hsvSaturationF() > 0.25 && ca.valueF() > 0.1;
  const bool colorfulB = cb.hsvSaturationF() > 0.25 && cb.valueF() > 0.1;
  if (colorfulA != colorfulB) return false;
  if (!colorfulA) return ca.valueF() < 3 * cb.valueF() + 0.05 && cb.valueF() < 3 * ca.valueF() + 0.05;
  const double turn = std::fabs(ca.hsvHueF() - cb.hsvHueF());
  return std::min(turn, 1 - turn) < 20.0 / 360;
}

Likeness Compare(const std::string& glbPng, const std::string& wrlPng) {
  const QImage glb = QImage(QString::fromStdString(glbPng)).convertToFormat(QImage::Format_RGB32);
  const QImage wrl = QImage(QString::fromStdString(wrlPng)).convertToFormat(QImage::Format_RGB32);
  Likeness likeness;
  if (glb.isNull() || glb.size() != wrl.size()) return likeness;
  const QRgb clear = wrl.pixel(0, 0);
  for (int y = 0; y < wrl.height(); ++y)
    for (int x = 0; x < wrl.width(); ++x) {
      const QRgb w = wrl.pixel(x, y);
      if (Near(w, clear, 6)) continue;
      ++likeness.drawn;
      // view3dscene 4.2 shows an unlit glTF color as its linear value
      // without turning it into a screen color, and lights a glTF surface
      // (PBR) otherwise than a VRML one (Phong): the same hue counts as
      // alike too.
      const QRgb g = glb.pixel(x, y);
      if (Near(g, w, 32) || Near(g, qRgb(Linear(qRed(w)), Linear(qGreen(w)), Linear(qBlue(w))), 12) || SameHue(g, w))
        ++likeness.alike;
    }
  return likeness;
}

// The VRML text without its Background, a root node of one line.
std::string WithoutBackground(const std::string& vrml) {
  std::string out;
  std::istringstream lines(vrml);
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("Background")) out += line + "\n";
  return out;
}

TEST_F(GltfReaders, View3dsceneDrawsEachGlbLikeItsWrl) {
  const fs::path pictures = KELVRML_GLTF_RENDER_DIR;
  fs::create_directories(pictures);
  struct Scene {
    std::string name;
    KelVrmlA::TKelVRMLFile file;
    // Of the pixels the VRML picture shows, the share alike in the glTF one.
    double share = 0.9;
  };
  std::vector<Scene> scenes;
  for (const KelScenes::TExample& example : KelScenes::Examples()) {
    // "Geometrical figures": view3dscene draws the greeting, a Text node
    // beside the shape, in white; the glTF file in that shape's blue. Its
    // snow is points, which view3dscene 4.2 does not draw from glTF.
    scenes.push_back({"scene" + std::to_string(example.Id), {}, example.Id == 22 ? 0.8 : 0.9});
    example.Build(scenes.back().file);
  }
  // A textured box seen from the front: a mirrored image fails.
  scenes.push_back({"texture-png", {}, 0.9});
  for (const gltf_cases::Case& c : gltf_cases::Cases())
    if (c.name == "texture-png") c.build(scenes.back().file, folder.Path());
  for (Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    std::map<std::string, std::string> png;
    for (const char* suffix : {".wrl", ".glb"}) {
      const std::string path = Save(scene.file, folder / (scene.name + suffix));
      if (std::string_view(suffix) == ".wrl") test_files::WriteFile(path, WithoutBackground(test_files::ReadFile(path)));
      png[suffix] = (pictures / (scene.name + suffix + ".png")).string();
      const auto render = vrml_independent::RenderWithView3dscene(path, png[suffix]);
      ASSERT_EQ(render.exitStatus, 0) << vrml_independent::DescribeRender(path, render);
      ASSERT_TRUE(render.pngNonBlank) << vrml_independent::DescribeRender(path, render);
    }
    const Likeness likeness = Compare(png[".glb"], png[".wrl"]);
    EXPECT_GT(likeness.drawn, 2000) << "the VRML picture shows little";
    EXPECT_GT(likeness.alike, likeness.drawn * scene.share)
        << likeness.alike << " of " << likeness.drawn << " pixels alike: " << png[".glb"] << " against " << png[".wrl"];
  }
}

}  // namespace
