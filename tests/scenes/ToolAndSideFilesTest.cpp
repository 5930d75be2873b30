// kel_vrml_scene and the side files that the build places beside the programs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "SceneText.h"

namespace {

using namespace scene_test;
namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;
  std::string out, err;
};

ToolRun RunTool(const std::string& arguments) {
  // One folder per process: ctest runs the tests of this file in parallel.
  const fs::path dir = fs::path(testing::TempDir()) / ("kel_vrml_scene_run." + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string out = (dir / "out").string(), err = (dir / "err").string();
  const std::string command = "'" KELVRML_SCENE_TOOL "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  ToolRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

TEST(KelVrmlSceneTool, WritesTheTextTheWindowShows) {
  for (int id : {2, 12, 32, 42, 101, 102, 103}) {
    const ToolRun run = RunTool(std::to_string(id));
    EXPECT_EQ(run.status, 0) << id;
    EXPECT_EQ(run.err, "") << id;
    EXPECT_EQ(run.out, SceneText(id)) << id;
  }
  const ToolRun figures = RunTool("22");
  EXPECT_EQ(figures.status, 0);
  EXPECT_TRUE(figures.out.starts_with("#VRML V2.0 utf8\r\nViewpoint{"));
  EXPECT_EQ(Lines(figures.out).size(), 59u);
}

TEST(KelVrmlSceneTool, UnknownIdentifierGetsUsage) {
  for (const char* arguments : {"", "0", "7", "100", "104", "2x", "' 2'", "2 12", "-2"}) {
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 2) << "[" << arguments << "]";
    EXPECT_EQ(run.out, "") << "[" << arguments << "]";
    EXPECT_TRUE(run.err.starts_with("usage: kel_vrml_scene ID\n")) << run.err;
  }
}

TEST(SideFiles, BesideTheProgramsAndCurrent) {
  const fs::path bin = KELVRML_SIDE_DIR;
  const fs::path sources = KELVRML_SCENES_SOURCE_DIR;
  // examlpeN: N is the tens digit of the example's identifier plus one. The
  // listing is the source file of the example's builder, copied unchanged.
  struct Listing {
    const char* source;
    const char* builder;
  };
  const Listing listings[] = {
      {"Example3DGraphic.cpp", "void Build3DGraphic("},                     // 2
      {"ExampleSurfaceLines.cpp", "void BuildSurfaceLines("},               // 12
      {"ExampleGeometricalFigures.cpp", "void BuildGeometricalFigures("},   // 22
      {"ExampleSurfaceTriangles.cpp", "void BuildSurfaceTriangles("},       // 32
      {"ExampleSurfaceGrid.cpp", "void BuildSurfaceGrid("},                 // 42
  };
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "examlpe" + std::to_string(n);
    const std::string listing = ReadFile((bin / (name + ".inc")).string());
    EXPECT_NE(listing.find(listings[n - 1].builder), std::string::npos) << name;
    EXPECT_EQ(listing, ReadFile((sources / listings[n - 1].source).string())) << name;
    const std::string description = ReadFile((bin / (name + ".txt")).string());
    EXPECT_GT(description.size(), 200u) << name;
    EXPECT_EQ(description, ReadFile((sources / "side" / (name + ".txt")).string())) << name;
  }
  for (int id : {101, 102, 103}) {
    const std::string name = "vrml" + std::to_string(id) + ".wrl";
    EXPECT_EQ(ReadFile((bin / name).string()), SceneText(id)) << name;
  }
}

}  // namespace
