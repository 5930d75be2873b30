// Checks of written VRML 2.0 and X3D by programs that share no code with
// KelVrmlA: Coin3D reads the text back, view3dscene renders the file,
// tovrmlx3d converts it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vrml_independent {

struct CoinReadResult {
  std::string sceneName;
  // SoDB::readAll gave a graph.
  bool readSucceeded = false;
  // The header said VRML 2.0; Coin also reads VRML 1.0 and Inventor files.
  bool isVrml2 = false;
  // readSucceeded, isVrml2, and Coin reported nothing but tolerated messages.
  bool ok = false;
  // Everything Coin reported, in order, in Coin's own words.
  std::vector<std::string> messages;
  // Unique node objects by VRML keyword ("Shape", "Transform", ...); a node
  // reached through several USEs counts once. Nodes Coin knows only as
  // Inventor nodes keep their Inventor name.
  std::map<std::string, int, std::less<>> nodeCounts;

  int Count(std::string_view keyword) const;
  int TotalNodes() const;
};

// Reads VRML text with Coin3D. Coin's messages are captured, not printed.
// Relative URLs (textures, inlines) are looked up in baseDirectory first.
// Safe to call from several threads: Coin is used by one caller at a time.
CoinReadResult ReadVrmlWithCoin(const std::string& vrmlText, const std::string& sceneName,
                                const std::string& baseDirectory = {});

// Reads a file with Coin3D as a viewer opens it: Coin unpacks a gzipped file
// itself. Relative URLs are looked up beside the file.
CoinReadResult ReadVrmlFileWithCoin(const std::string& path);

// For assertions: names the scene and quotes what Coin said.
//   EXPECT_TRUE(r.ok) << DescribeCoinFailure(r);
std::string DescribeCoinFailure(const CoinReadResult& result);

// Coin's message for an image it cannot load: a missing texture file does
// not make a scene wrong, so it is tolerated.
bool IsToleratedCoinMessage(std::string_view message);

struct RenderResult {
  // view3dscene's exit status; -1 when it could not be started, was
  // killed, or did not finish in time. It is 0 even for unreadable scenes.
  int exitStatus = -1;
  bool timedOut = false;
  // Warnings from view3dscene's log, continuation lines included; its start-up
  // notice about ApplicationConfig is left out, it comes with every run.
  std::vector<std::string> warnings;
  // A scene that fails to load is reported on stderr, not in the log.
  std::string errorOutput;
  // The whole log and what Xvfb said, for failure messages.
  std::string log;
  std::string xvfbOutput;
  bool pngExists = false;
  // Not every pixel of the screenshot has the same colour.
  bool pngNonBlank = false;
  int pngWidth = 0;
  int pngHeight = 0;

  // Started, exited 0, nothing on stderr, no warnings but tolerated ones,
  // a non-blank screenshot.
  bool Clean() const;
};

// view3dscene's warning for an image it cannot load, tolerated as with Coin.
bool IsToleratedView3dsceneWarning(std::string_view warning);

// Renders wrlPath headless (xvfb-run -a view3dscene ... --screenshot 0) at
// 1024x768 to pngPath, with HOME in a fresh temporary folder so that the log
// can be read back.
RenderResult RenderWithView3dscene(const std::string& wrlPath, const std::string& pngPath);

std::string DescribeRender(const std::string& wrlPath, const RenderResult& result);

struct ToolRun {
  int exitStatus = -1;
  bool timedOut = false;
  std::string output;
  std::string errorOutput;
};

// Runs a command-line tool (argv[0] looked up in PATH) with a private HOME,
// keeping what it prints: e.g. {"gzip", "-dc", path} or {"xmllint", "--noout", path}.
ToolRun RunTool(const std::vector<std::string>& argv);

// The pixels of two pictures that differ; -1 when either cannot be read or
// their sizes differ.
int DifferingPixels(const std::string& pngPath, const std::string& otherPngPath);

struct ConvertResult {
  int exitStatus = -1;
  bool timedOut = false;
  // What tovrmlx3d printed on stderr: its warnings ("tovrmlx3d: Warning: ...")
  // and, when it gives up, the exception.
  std::string errorOutput;
  // The converted scene in the classic encoding, when asked for.
  std::string output;
};

// Converts a .wrl, .x3dv or .x3d file (gzipped or not) with tovrmlx3d: the
// same parser as view3dscene's, without a display, its warnings on stderr.
// It exits 0 after a parse error too (it skips the rest of the file). The
// classic-encoding output is kept only when keepOutput says so.
ConvertResult ConvertWithTovrmlx3d(const std::string& scenePath, bool keepOutput = false);

// tovrmlx3d's messages one by one (a message's continuation lines stay with
// it), sorted, with the scene's path and file name replaced by "<file>", so
// that the messages about the same scene in two files compare equal.
std::vector<std::string> Tovrmlx3dMessages(const ConvertResult& result, const std::string& scenePath);

// tovrmlx3d's classic output reduced to what must not depend on the encoding
// the scene came in.
struct ConvertedScene {
  // Nodes written out in full, by type; a USE counts in useCounts instead,
  // under the type of the node its name was DEF'd on.
  std::map<std::string, int, std::less<>> nodeCounts;
  std::map<std::string, int, std::less<>> useCounts;
  // Every line but the header, PROFILE, META and comment lines, trimmed and
  // sorted: the field values, whatever order tovrmlx3d writes the fields in.
  std::vector<std::string> sortedLines;
};

ConvertedScene ReadConvertedScene(std::string_view classicText);

}  // namespace vrml_independent
