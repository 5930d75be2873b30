// The five example scenes and the three samples, read back by Coin3D and
// rendered by view3dscene: programs that share no code with KelVrmlA.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SceneText.h"
#include "vrml_independent_checks.h"

namespace {

using namespace scene_test;
namespace fs = std::filesystem;
using Counts = std::map<std::string, int, std::less<>>;

// Unique nodes by keyword, a USE counting nothing: the frame's and then what
// each scene adds to it.
Counts SurfaceFrame(Counts surface) {
  Counts counts{{"Viewpoint", 4}, {"Background", 1}, {"Group", 2}, {"Transform", 5},
                {"Shape", 3},     {"Appearance", 2}, {"Material", 1}, {"ImageTexture", 1},
                {"IndexedLineSet", 1}, {"Coordinate", 1}, {"Cone", 1}, {"Sphere", 1}};
  for (const auto& [keyword, count] : surface) counts[keyword] += count;
  return counts;
}

Counts SampleFrame(Counts sample) {
  Counts counts{{"Viewpoint", 4}, {"Background", 1}, {"Group", 2},          {"Transform", 3},
                {"Shape", 2},     {"Appearance", 1}, {"IndexedLineSet", 1}, {"Material", 1},
                {"Coordinate", 1}, {"Cone", 1}};
  for (const auto& [keyword, count] : sample) counts[keyword] += count;
  return counts;
}

struct Scene {
  int id;
  Counts nodes;
  // Pieces of view3dscene warnings that the scene implies; each must show up
  // and no other warning may.
  std::vector<std::string> warnings;
};

const char* const kZeroAxis = "specifies rotation around zero vector";

const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = {
      {2,
       {{"Viewpoint", 4}, {"Background", 1}, {"Group", 2}, {"Transform", 4}, {"Shape", 4},
        {"Appearance", 3}, {"Material", 2}, {"ImageTexture", 1}, {"IndexedLineSet", 2},
        {"Coordinate", 2}, {"Cone", 1}, {"Sphere", 1}, {"Anchor", 1}},
       {kZeroAxis}},
      {12,
       SurfaceFrame({{"Shape", 1}, {"Appearance", 1}, {"Material", 1}, {"IndexedLineSet", 1},
                     {"Coordinate", 1}, {"Color", 1}}),
       {kZeroAxis}},
      {22,
       {{"Viewpoint", 1}, {"Background", 1}, {"Group", 2}, {"Transform", 59}, {"Shape", 9},
        {"Appearance", 4}, {"Material", 4}, {"Cone", 3}, {"Cylinder", 1}, {"Sphere", 3},
        {"PointSet", 1}, {"Coordinate", 1}, {"Color", 1}, {"Text", 1}, {"FontStyle", 1}},
       // The greeting's Text stands in the transform's children, and the sky
       // has as many colors as angles.
       {kZeroAxis, R"(Node "Text" is not allowed in the field "children")",
        "Background node incorrect: Sky must have exactly one more Color than Angles"}},
      {32, SurfaceFrame({{"Shape", 1}, {"IndexedFaceSet", 1}, {"Coordinate", 1}, {"Color", 1}}), {kZeroAxis}},
      {42, SurfaceFrame({{"Shape", 1}, {"ElevationGrid", 1}, {"Color", 1}}), {kZeroAxis}},
      {101, SampleFrame({{"Shape", 1}, {"IndexedFaceSet", 1}, {"Coordinate", 1}, {"Color", 1}}),
       {}},
      // Ribbon and lines share one Coordinate node.
      {102,
       SampleFrame({{"Shape", 2}, {"IndexedFaceSet", 1}, {"IndexedLineSet", 1}, {"Coordinate", 1},
                    {"Color", 1}}),
       {}},
      {103,
       SampleFrame({{"Shape", 2}, {"IndexedFaceSet", 1}, {"IndexedLineSet", 1}, {"Coordinate", 1},
                    {"Color", 1}, {"Transform", 1}}),
       {}},
  };
  return scenes;
}

// A folder with a stand-in for the texture the scenes name, so that both
// programs load the whole scene.
fs::path TextureFolder() {
  const fs::path folder = fs::path(testing::TempDir()) / "kelvrml_scenes";
  fs::create_directories(folder);
  fs::copy_file(KELVRML_TEST_TEXTURE, folder / "kel_logo2.gif",
                fs::copy_options::overwrite_existing);
  return folder;
}

std::string Name(int id) { return "scene" + std::to_string(id); }

TEST(IndependentReaders, CoinReadsEverySceneWithItsNodes) {
  const fs::path folder = TextureFolder();
  for (const Scene& scene : Scenes()) {
    const auto read =
        vrml_independent::ReadVrmlWithCoin(SceneText(scene.id), Name(scene.id), folder.string());
    EXPECT_TRUE(read.ok) << vrml_independent::DescribeCoinFailure(read);
    EXPECT_TRUE(read.messages.empty()) << vrml_independent::DescribeCoinFailure(read);
    EXPECT_EQ(read.nodeCounts, scene.nodes) << Name(scene.id);
  }
}

// One pass over all eight keeps the run short: about a second per scene.
TEST(IndependentReaders, View3dsceneRendersEveryScene) {
  const fs::path folder = TextureFolder();
  const fs::path pictures = KELVRML_RENDER_DIR;
  fs::create_directories(pictures);
  for (const Scene& scene : Scenes()) {
    const fs::path wrl = folder / (Name(scene.id) + ".wrl");
    std::ofstream(wrl, std::ios::binary) << SceneText(scene.id);
    const fs::path png = pictures / (Name(scene.id) + ".png");
    const auto render = vrml_independent::RenderWithView3dscene(wrl.string(), png.string());
    const std::string about = vrml_independent::DescribeRender(wrl.string(), render);

    EXPECT_EQ(render.exitStatus, 0) << about;
    EXPECT_EQ(render.errorOutput, "") << about;
    EXPECT_TRUE(render.pngNonBlank) << about;
    for (const std::string& warning : render.warnings) {
      bool expected = false;
      for (const std::string& piece : scene.warnings)
        expected = expected || warning.find(piece) != std::string::npos;
      EXPECT_TRUE(expected) << "unexpected warning: " << warning << "\n" << about;
    }
    for (const std::string& piece : scene.warnings) {
      bool seen = false;
      for (const std::string& warning : render.warnings)
        seen = seen || warning.find(piece) != std::string::npos;
      EXPECT_TRUE(seen) << "missing warning: " << piece << "\n" << about;
    }
  }
}

}  // namespace
