// The four deterministic example scenes, byte for byte against the kept
// files, and the kept files against the lines and list beginnings worked out
// by hand from the scenes' descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneText.h"

namespace {

using namespace scene_test;

std::string Golden(int id) {
  return ReadFile(std::string(KELVRML_GOLDEN_DIR) + "/scene" + std::to_string(id) + ".wrl");
}

std::vector<std::string> GoldenLines(int id) { return Lines(Golden(id)); }

class GoldenScene : public testing::TestWithParam<int> {};

TEST_P(GoldenScene, MatchesKeptFile) {
  const std::string golden = Golden(GetParam());
  ASSERT_FALSE(golden.empty());
  const std::string text = SceneText(GetParam());
  if (text == golden) return;
  // The texts run to 60 kB: show where they part, not both in full.
  std::size_t at = 0;
  while (at < text.size() && at < golden.size() && text[at] == golden[at]) ++at;
  const std::size_t from = at < 60 ? 0 : at - 60;
  ADD_FAILURE() << "differs from the kept file at byte " << at << " of " << golden.size()
                << " (built " << text.size() << ")\n  built: " << text.substr(from, 120)
                << "\n  kept:  " << golden.substr(from, 120);
}

// The second build starts from the cleared document, even after another scene.
TEST_P(GoldenScene, RebuildGivesSameText) {
  const KelScenes::TExample* example = KelScenes::FindExample(GetParam());
  ASSERT_NE(example, nullptr);
  KelVrmlA::TKelVRMLFile file;
  example->Build(file);
  const std::string first = file.GetText();
  KelScenes::BuildGeometricalFigures(file);
  example->Build(file);
  EXPECT_EQ(file.GetText(), first);
  EXPECT_EQ(file.NodeCount(), 8);
}

std::string IdName(const testing::TestParamInfo<int>& scene) {
  return "Id" + std::to_string(scene.param);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenScene, testing::Values(2, 12, 32, 42), IdName);

TEST(Golden3DGraphic, RootNodeLines) {
  const auto lines = GoldenLines(2);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "#VRML V2.0 utf8");
  EXPECT_EQ(lines[1],
            R"(Viewpoint{ jump FALSE description "Z" orientation 0 0 0 0 position 0 0 1.5E2})");
  EXPECT_EQ(lines[2],
            R"(Viewpoint{ jump FALSE description "X" orientation 0 1 0 -1.6 position -1.5E2 0 50})");
  EXPECT_EQ(lines[3],
            R"(Transform{children[Viewpoint{ jump FALSE description "Y" orientation 0 1 0 -1.6 )"
            R"(position -1.5E2 0 50}] rotation 0 0 1 -1.6})");
  EXPECT_EQ(lines[4],
            R"(Viewpoint{ jump FALSE description "Z1" orientation 0 1 0 3.1 position 0 0 -20})");
  EXPECT_EQ(lines[5], "Background{ skyColor [1 1 1]}");
  // "axis" and "blackline" written once each, then only used.
  EXPECT_EQ(lines[6],
            "Group{children[DEF axis Group{children[Shape{ appearance DEF blackline Appearance{ "
            "material Material{ diffuseColor 0 0 0}} geometry IndexedLineSet{ coord Coordinate{ "
            "point [0 -10 0,0 10 0]} coordIndex [0,1]}}Transform{children[Shape{ appearance USE "
            "blackline geometry Cone{ bottomRadius 0.5}}] translation 0 9 0}]}"
            "Transform{children[USE axis] rotation 1 0 0 1.6}"
            "Transform{children[USE axis] rotation 0 0 1 -1.6}]}");
  EXPECT_EQ(lines[7],
            R"(Anchor{children[Shape{ appearance Appearance{ texture ImageTexture{ )"
            R"(url "kel_logo2.gif"}} geometry Sphere{}}] parameter ["target=_blanck"] )"
            R"(description "Quorvane site" url ["https://www.web3d.org/"]})");
}

TEST(Golden3DGraphic, Curve) {
  const std::string curve = GoldenLines(2).at(8);
  EXPECT_TRUE(curve.starts_with("Shape{ appearance Appearance{ material Material{ diffuseColor 1 "
                                "0 0 emissiveColor 1 0 0}} geometry IndexedLineSet{ coord "
                                "Coordinate{ point [0 5 0,.5 4.4 1,.99 2.7 2,"))
      << curve.substr(0, 200);
  EXPECT_TRUE(curve.ends_with("]}}"));
  const auto points = ListAfter(curve, "point [");
  ASSERT_EQ(points.size(), 101u);
  // (5 sin 10, 5 cos 50, 100) is about (-2.72, 4.82, 100).
  EXPECT_EQ(points.back(), "-2.7 4.8 1E2");
  // One polyline through all points, without a closing -1.
  const auto index = ListAfter(curve, "coordIndex [");
  ASSERT_EQ(index.size(), 101u);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(index[i], std::to_string(i));
}

// The frame that the three surface scenes share: root nodes 1 to 7.
TEST(GoldenSurfaces, FrameLines) {
  const std::vector<std::string> frame = {
      "#VRML V2.0 utf8",
      R"(Transform{children[Viewpoint{ jump FALSE description "Z" orientation 0 0 0 0 )"
      R"(position 0 10 80}] rotation 1 1 1 -0.52})",
      R"(Viewpoint{ jump FALSE description "X" orientation 0 1 0 -1.6 position -80 0 0})",
      R"(Transform{children[Viewpoint{ jump FALSE description "Y" orientation 0 1 0 -1.6 )"
      R"(position -80 0 0}] rotation 0 0 1 -1.6})",
      R"(Viewpoint{ jump FALSE description "Z1" orientation 0 1 0 3.1 position 0 0 -50})",
      "Background{ skyColor [1 1 1]}",
      // The axes of the 3D graphic with arms of 20 and the arrow heads at 20.
      "Group{children[DEF axis Group{children[Shape{ appearance DEF blackline Appearance{ "
      "material Material{ diffuseColor 0 0 0}} geometry IndexedLineSet{ coord Coordinate{ "
      "point [0 -20 0,0 20 0]} coordIndex [0,1]}}Transform{children[Shape{ appearance USE "
      "blackline geometry Cone{ bottomRadius 0.5}}] translation 0 20 0}]}"
      "Transform{children[USE axis] rotation 1 0 0 1.6}"
      "Transform{children[USE axis] rotation 0 0 1 -1.6}]}",
      R"(Shape{ appearance Appearance{ texture ImageTexture{ url "kel_logo2.gif"}} )"
      R"(geometry Sphere{}})",
  };
  for (int id : {12, 32, 42}) {
    const auto lines = GoldenLines(id);
    ASSERT_EQ(lines.size(), 9u) << id;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[i], frame[i]) << "scene " << id << " line " << i;
  }
}

// What the descriptions promise: the three surfaces carry the same colours,
// and the line and triangle surfaces the same points.
TEST(SurfaceScenes, ShowTheSameSamples) {
  const std::string lines = Lines(SceneText(12)).at(8);
  const std::string triangles = Lines(SceneText(32)).at(8);
  const std::string grid = Lines(SceneText(42)).at(8);
  const auto colors = ListAfter(lines, "color Color{ color [");
  ASSERT_EQ(colors.size(), 1681u);
  EXPECT_EQ(ListAfter(triangles, "color Color{ color ["), colors);
  EXPECT_EQ(ListAfter(grid, "color Color{ color ["), colors);
  EXPECT_EQ(ListAfter(triangles, "point ["), ListAfter(lines, "point ["));
}

TEST(GoldenSurfaceLines, Surface) {
  const std::string surface = GoldenLines(12).at(8);
  EXPECT_TRUE(surface.starts_with(
      "Shape{ appearance Appearance{ material Material{ diffuseColor 1 0 0 emissiveColor .5 0 "
      "0}} geometry IndexedLineSet{ color Color{ color [0 0 .89,.01 .022 .89,"));
  EXPECT_NE(surface.find("]} coord Coordinate{ point [-20 .88 -20,-20 .85 -19,"),
            std::string::npos);
  EXPECT_NE(surface.find("]} coordIndex [0,1,2,"), std::string::npos);
  std::string lastPolyline;
  for (int k = 40; k <= 1680; k += 41) lastPolyline += std::to_string(k) + ",";
  EXPECT_TRUE(surface.ends_with("," + lastPolyline + "-1]}}"));

  const auto colors = ListAfter(surface, "color Color{ color [");
  const auto points = ListAfter(surface, "point [");
  ASSERT_EQ(colors.size(), 1681u);
  ASSERT_EQ(points.size(), 1681u);
  // The first sample, the center one and the last.
  EXPECT_EQ(points[0], "-20 .88 -20");
  EXPECT_EQ(colors[0], "0 0 .89");
  EXPECT_EQ(points[840], "0 12 0");
  EXPECT_EQ(colors[840], ".4 .44 .44");
  EXPECT_EQ(points[1680], "20 .88 20");
  EXPECT_EQ(colors[1680], ".8 .89 0");

  // 82 polylines of 41 points: 1681 counter values and 1681 sample numbers.
  const auto index = ListAfter(surface, "coordIndex [");
  ASSERT_EQ(index.size(), 3444u);
  std::vector<int> polyline;
  int polylines = 0;
  for (const std::string& item : index) {
    if (item != "-1") {
      polyline.push_back(std::stoi(item));
      continue;
    }
    ASSERT_EQ(polyline.size(), 41u);
    // Lines along Z step by 1, lines along X by 41.
    const int step = polylines < 41 ? 1 : 41;
    const int start = polylines < 41 ? 41 * polylines : polylines - 41;
    for (int i = 0; i < 41; ++i) EXPECT_EQ(polyline[i], start + step * i);
    polyline.clear();
    ++polylines;
  }
  EXPECT_EQ(polylines, 82);
  EXPECT_TRUE(polyline.empty());
}

// The first, center and last colour of the surfaces' samples.
void ExpectSurfaceColors(const std::string& surface) {
  const auto colors = ListAfter(surface, "color Color{ color [");
  ASSERT_EQ(colors.size(), 1681u);
  EXPECT_EQ(colors[0], "0 0 .89");
  EXPECT_EQ(colors[840], ".4 .44 .44");
  EXPECT_EQ(colors[1680], ".8 .89 0");
}

TEST(GoldenSurfaceTriangles, Surface) {
  const std::string surface = GoldenLines(32).at(8);
  // No appearance: the shape starts with its geometry.
  EXPECT_TRUE(surface.starts_with(
      "Shape{ geometry IndexedFaceSet{ color Color{ color [0 0 .89,.01 .022 .89,"));
  EXPECT_NE(surface.find("]} coord Coordinate{ point [-20 .88 -20,"), std::string::npos);
  EXPECT_NE(surface.find("]} coordIndex [0,1,41,-1,1,2,42,-1,"), std::string::npos);
  EXPECT_TRUE(surface.ends_with(",1638,1639,1679,-1] solid FALSE}}"));
  ExpectSurfaceColors(surface);
  const auto points = ListAfter(surface, "point [");
  ASSERT_EQ(points.size(), 1681u);
  EXPECT_EQ(points[0], "-20 .88 -20");
  EXPECT_EQ(points[840], "0 12 0");
  EXPECT_EQ(points[1680], "20 .88 20");

  const auto index = ListAfter(surface, "coordIndex [");
  ASSERT_EQ(index.size(), 6400u);
  int triangles = 0;
  for (std::size_t t = 0; t + 3 < index.size(); t += 4) {
    ASSERT_EQ(index[t + 3], "-1");
    const int first = std::stoi(index[t]), second = std::stoi(index[t + 1]),
              third = std::stoi(index[t + 2]);
    for (int corner : {first, second, third}) {
      EXPECT_GE(corner, 0);
      EXPECT_LE(corner, 1679);
    }
    // The row u = 20 comes only third, the column v = 20 only second.
    EXPECT_LT(first, 1640);
    EXPECT_NE(first % 41, 40);
    EXPECT_LT(second, 1640);
    EXPECT_NE(third % 41, 40);
    ++triangles;
  }
  EXPECT_EQ(triangles, 1600);
}

TEST(GoldenSurfaceGrid, Surface) {
  const std::string surface = GoldenLines(42).at(8);
  // Two blanks before "color": the grid's own fields end with one.
  EXPECT_TRUE(surface.starts_with(
      "Shape{ geometry ElevationGrid{ xDimension 41 zDimension 41 xSpacing 1 zSpacing 1  "
      "color Color{ color [0 0 .89,.01 .022 .89,"));
  EXPECT_NE(surface.find("]} solid FALSE height [.88,.85,.72,.5,.23,-0.066,"), std::string::npos);
  EXPECT_TRUE(surface.ends_with("]}}"));
  EXPECT_EQ(surface.find("coord"), std::string::npos);
  ExpectSurfaceColors(surface);

  const auto heights = ListAfter(surface, "height [");
  ASSERT_EQ(heights.size(), 1681u);
  EXPECT_EQ(heights[0], ".88");
  EXPECT_EQ(heights[840], "12");
  EXPECT_EQ(heights[1680], ".88");
  // The wave is radial: exchanging u and v keeps the height.
  for (int a = 0; a < 41; ++a) {
    for (int b = 0; b < 41; ++b) EXPECT_EQ(heights[41 * a + b], heights[41 * b + a]);
  }
}

}  // namespace
