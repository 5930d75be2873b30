// The five example scenes and the three samples, read back by Coin3D,
// rendered by view3dscene and converted by tovrmlx3d in every encoding:
// programs that share no code with KelVrmlA.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SceneText.h"
#include "test_files.h"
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

// A folder of one test's own, with the texture: tests run side by side, and
// scene 22 differs every time it is built.
struct SceneFolder : test_files::ScratchFolder {
  explicit SceneFolder(const std::string& name) : test_files::ScratchFolder(name) {
    fs::copy_file(KELVRML_TEST_TEXTURE, Path() + "kel_logo2.gif");
  }
};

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

// The file a name asks for, written as SaveToFile writes it, compact or
// indented.
std::string SaveAs(const KelVrmlA::TKelVRMLFile& file, const fs::path& path, int indent = 0) {
  auto options = KelVrmlA::TVrmlWriteOptions::ForFileName(path.string());
  options.Indent = indent;
  file.SaveToFile(path.string(), options);
  return path.string();
}

// The same document as VRML 2.0, X3D classic and X3D XML, and indented in
// each: tovrmlx3d reads the other files with the messages the compact VRML
// file gets and nothing else, and finds the same nodes, the same USEs and the
// same field values (scene 22 is random, so each scene is built once and
// written six times).
TEST(IndependentReaders, Tovrmlx3dReadsX3dEncodingsLikeVrml) {
  const SceneFolder folder("x3d-scenes");
  for (const Scene& scene : Scenes()) {
    const KelScenes::TExample* example = KelScenes::FindExample(scene.id);
    ASSERT_NE(example, nullptr) << scene.id;
    KelVrmlA::TKelVRMLFile file;
    example->Build(file);

    const std::string wrl = SaveAs(file, folder / (Name(scene.id) + ".wrl"));
    const auto vrml = vrml_independent::ConvertWithTovrmlx3d(wrl, true);
    ASSERT_EQ(vrml.exitStatus, 0) << vrml.errorOutput;
    const auto vrmlScene = vrml_independent::ReadConvertedScene(vrml.output);
    EXPECT_FALSE(vrmlScene.nodeCounts.empty()) << wrl;
    const std::pair<const char*, int> kForms[] = {
        {".x3dv", 0}, {".x3d", 0}, {"-indented.wrl", 2}, {"-indented.x3dv", 4}, {"-indented.x3d", 2}};
    for (const auto& [extension, indent] : kForms) {
      const std::string x3d = SaveAs(file, folder / (Name(scene.id) + extension), indent);
      const auto converted = vrml_independent::ConvertWithTovrmlx3d(x3d, true);
      EXPECT_EQ(converted.exitStatus, 0) << x3d;
      EXPECT_EQ(vrml_independent::Tovrmlx3dMessages(converted, x3d),
                vrml_independent::Tovrmlx3dMessages(vrml, wrl))
          << x3d;
      const auto x3dScene = vrml_independent::ReadConvertedScene(converted.output);
      EXPECT_EQ(x3dScene.nodeCounts, vrmlScene.nodeCounts) << x3d;
      EXPECT_EQ(x3dScene.useCounts, vrmlScene.useCounts) << x3d;
      EXPECT_EQ(x3dScene.sortedLines, vrmlScene.sortedLines) << x3d;
    }
    for (const char* extension : {".x3d", "-indented.x3d"}) {
      const auto xmllint =
          vrml_independent::RunTool({"xmllint", "--noout", folder / (Name(scene.id) + extension)});
      EXPECT_EQ(xmllint.exitStatus, 0) << xmllint.errorOutput;
      EXPECT_EQ(xmllint.errorOutput, "") << Name(scene.id) << extension;
    }
  }
}

// Every encoding under both of its compressed names unpacks with gzip to
// exactly the bytes of the uncompressed file; Coin3D, which reads VRML 2.0
// only, opens the compressed VRML files with the scene's nodes.
TEST(IndependentReaders, GzipUnpacksEveryEncodingToTheUncompressedBytes) {
  const SceneFolder folder("gzip-scenes");
  const std::pair<const char*, const char*> kCompressedNames[] = {
      {".wrl", ".wrl.gz"}, {".wrl", ".wrz"},     {".x3dv", ".x3dv.gz"},
      {".x3dv", ".x3dvz"}, {".x3d", ".x3d.gz"}, {".x3d", ".x3dz"},
  };
  for (const Scene& scene : Scenes()) {
    KelVrmlA::TKelVRMLFile file;
    KelScenes::FindExample(scene.id)->Build(file);
    for (const auto& [plain, packed] : kCompressedNames) {
      const std::string plainPath = SaveAs(file, folder / (Name(scene.id) + plain));
      const std::string packedPath = SaveAs(file, folder / (Name(scene.id) + packed));
      const auto gzip = vrml_independent::RunTool({"gzip", "-dc", packedPath});
      EXPECT_EQ(gzip.exitStatus, 0) << packedPath << ": " << gzip.errorOutput;
      EXPECT_TRUE(gzip.output == test_files::ReadFile(plainPath)) << packedPath;
      if (std::string_view(plain) == ".wrl") {
        const auto read = vrml_independent::ReadVrmlFileWithCoin(packedPath);
        EXPECT_TRUE(read.ok) << vrml_independent::DescribeCoinFailure(read);
        EXPECT_TRUE(read.messages.empty()) << vrml_independent::DescribeCoinFailure(read);
        EXPECT_EQ(read.nodeCounts, scene.nodes) << packedPath;
      }
    }
  }
}

// `kel_vrml_scene 32 -o FILE` in all nine forms: the compressed files unpack
// to the uncompressed ones, and view3dscene draws every one of them exactly
// as it draws the VRML 2.0 file, with the same warnings.
TEST(IndependentReaders, View3dsceneDrawsScene32AlikeInEveryForm) {
  const SceneFolder folder("scene32-forms");
  const fs::path pictures = fs::path(KELVRML_RENDER_DIR) / "forms";
  fs::create_directories(pictures);
  const std::pair<const char*, const char*> kForms[] = {
      {"wrl", ""},          {"x3dv", ""},          {"x3d", ""},
      {"wrl.gz", "wrl"},    {"x3dv.gz", "x3dv"},    {"x3d.gz", "x3d"},
      {"wrz", "wrl"},       {"x3dvz", "x3dv"},      {"x3dz", "x3d"},
  };
  // The VRML 2.0 file's picture and warnings (its viewpoints' zero axes).
  std::string referencePng;
  std::vector<std::string> referenceWarnings;
  for (const auto& [extension, uncompressed] : kForms) {
    const std::string path = folder / (std::string("scene32.") + extension);
    const auto tool = vrml_independent::RunTool({KELVRML_SCENE_TOOL, "32", "-o", path});
    ASSERT_EQ(tool.exitStatus, 0) << path << ": " << tool.errorOutput;
    if (*uncompressed != '\0') {
      const auto gzip = vrml_independent::RunTool({"gzip", "-dc", path});
      EXPECT_TRUE(gzip.output == test_files::ReadFile(folder / (std::string("scene32.") + uncompressed)))
          << path << ": " << gzip.errorOutput;
    }

    const std::string png = (pictures / "scene32.").string() + extension + ".png";
    const auto render = vrml_independent::RenderWithView3dscene(path, png);
    const std::string about = vrml_independent::DescribeRender(path, render);
    EXPECT_EQ(render.exitStatus, 0) << about;
    EXPECT_EQ(render.errorOutput, "") << about;
    EXPECT_TRUE(render.pngNonBlank) << about;
    if (referencePng.empty()) {
      referencePng = png;
      referenceWarnings = render.warnings;
    } else {
      EXPECT_EQ(render.warnings, referenceWarnings) << about;
      EXPECT_EQ(vrml_independent::DifferingPixels(png, referencePng), 0)
          << png << " against " << referencePng;
    }
  }
}

}  // namespace
