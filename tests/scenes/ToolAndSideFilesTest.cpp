// kel_vrml_scene and the side files that the build places beside the programs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "KelVrmlA/VrmlFormat.h"
#include "SceneText.h"

namespace {

using namespace scene_test;
using KelVrmlA::WithCrLf;
namespace fs = std::filesystem;

// The status stays -1 unless the shell that ran the tool exited by itself, so a run cut short by a
// signal can't pass for an exit code.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// The arguments go unquoted into a shell command, so the caller's own quoting decides how they
// split: "2 12" reaches the tool as two arguments, "' 2'" as one that begins with a space.
ToolRun RunTool(const std::string& arguments) {
  const test_files::ScratchFolder folder("tool");
  const std::string out = folder / "out", err = folder / "err";
  const std::string command = "'" KELVRML_SCENE_TOOL "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  ToolRun run;
  // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
  // and WEXITSTATUS turns it back into 2.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

TEST(KelVrmlSceneTool, WritesTheTextTheWindowShows) {
  // Scene 22 is left out because it is random: a second build in this process would not match the
  // tool's text. Only its fixed beginning and its line count are checked below.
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

TEST(KelVrmlSceneTool, SaysWhatIsWrongWithItsArguments) {
  const std::string ids = "; the ids are 2 12 22 32 42 101 102 103";
  struct Case {
    const char* arguments;
    std::string complaint;
  };
  // Three kinds of complaint: a wrong number of arguments, a number that no example has, and text
  // that isn't taken as a number. "-2" is of the second kind, while 99999999999, beyond a 32-bit
  // int, is of the third.
  const Case cases[] = {
      {"", "expected one example id, got none"},
      {"2 12", "expected one example id, got 2 arguments"},
      {"7", "unknown example id 7" + ids},
      {"0", "unknown example id 0" + ids},
      {"100", "unknown example id 100" + ids},
      {"-2", "unknown example id -2" + ids},
      {"2x", "not an example id: '2x'" + ids},
      {"' 2'", "not an example id: ' 2'" + ids},
      {"99999999999", "not an example id: '99999999999'" + ids},
      {"--version", "not an example id: '--version'" + ids},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = RunTool(c.arguments);
    // Bad arguments end with 2, output that can't be written with 1, so a calling script can tell
    // them apart.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kel_vrml_scene: " + c.complaint + "\nTry 'kel_vrml_scene --help'.\n");
  }
}

TEST(KelVrmlSceneTool, HelpListsEveryExampleOnStandardOutput) {
  const ToolRun help = RunTool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("usage: kel_vrml_scene ID [-o FILE]\n       kel_vrml_scene --list\n"))
      << help.out;
  // The table keeps its own order, with 22 after 42, whereas --list prints the identifiers
  // ascending. The text between the checked beginning and this end is free to change.
  EXPECT_TRUE(help.out.ends_with(
            "\n  ID   scene\n"
            "  2    3D graphic\n"
            "  12   3D surface (lines)\n"
            "  32   3D surface (triangles)\n"
            "  42   3D surface\n"
            "  22   Geometrical figures\n"
            "  101  3D signal (sample)\n"
            "  102  Spiral 3D signal (sample)\n"
            "  103  2D finite element grid (sample)\n"))
      << help.out;

  const ToolRun list = RunTool("--list");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "2 12 22 32 42 101 102 103\n");
  EXPECT_EQ(list.err, "");
}

TEST(KelVrmlSceneTool, OutputThatCannotBeWrittenIsAnErrorWithTheReason) {
  const test_files::ScratchFolder folder("tool");
  struct Case {
    const char* arguments;
    const char* output;
    const char* err;
  };
  // On Linux, /dev/full opens normally but fails each write with "No space left on device"; ">&-"
  // starts the tool with its standard output closed.
  const Case cases[] = {
      {"12", ">/dev/full", "cannot write the scene: No space left on device"},
      {"12", ">&-", "cannot write the scene: Bad file descriptor"},
      {"--help", ">/dev/full", "cannot write to the standard output: No space left on device"},
      {"--list", ">&-", "cannot write to the standard output: Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + " " + c.output);
    // RunTool won't do here: it appends its own redirection of standard output after the
    // arguments, and the shell lets the later one win.
    const std::string command =
        "'" KELVRML_SCENE_TOOL "' " + std::string(c.arguments) + " " + c.output + " 2>'" + folder / "err" + "'";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
    EXPECT_EQ(ReadFile(folder / "err"), "kel_vrml_scene: " + std::string(c.err) + "\n");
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
  // For n = 3 this checks examlpe3 against listings[2], the builder of scene 22.
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "examlpe" + std::to_string(n);
    const std::string listing = ReadFile((bin / (name + ".inc")).string());
    // Finding the builder also proves that the listing isn't empty; the comparison with the source
    // alone would accept two empty texts.
    EXPECT_NE(listing.find(listings[n - 1].builder), std::string::npos) << name;
    EXPECT_EQ(listing, ReadFile((sources / listings[n - 1].source).string())) << name;
    const std::string description = ReadFile((bin / (name + ".txt")).string());
    EXPECT_GT(description.size(), 200u) << name;
    EXPECT_EQ(description, ReadFile((sources / "side" / (name + ".txt")).string())) << name;
    // One line per paragraph, so that the pane wraps them at its own width.
    const auto lines = Lines(WithCrLf(description));
    // Of two neighbouring lines one must be empty: "a", "", "b" passes, "a", "b" fails.
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_TRUE(lines[i - 1].empty() || lines[i].empty()) << name << " line " << i + 1 << ": " << lines[i];
  }
  // The sphere's texture lies beside the scenes that name it.
  EXPECT_EQ(ReadFile((bin / "kel_logo2.gif").string()), ReadFile((sources / "side" / "kel_logo2.gif").string()));
  // The expected text is built anew here, so a sample file left from before a change to its
  // builder fails.
  for (int id : {101, 102, 103}) {
    const std::string name = "vrml" + std::to_string(id) + ".wrl";
    EXPECT_EQ(ReadFile((bin / name).string()), SceneText(id)) << name;
  }
}

}  // namespace
