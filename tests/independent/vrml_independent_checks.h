// Checks of written VRML 2.0 by programs that share no code with KelVrmlA:
// Coin3D reads the text back, view3dscene renders the file, tovrmlx3d converts it.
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

struct ConvertResult {
  int exitStatus = -1;
  bool timedOut = false;
  // What tovrmlx3d printed on stderr: its warnings ("tovrmlx3d: Warning: ...")
  // and, when it gives up, the exception.
  std::string errorOutput;
};

// Converts wrlPath with tovrmlx3d, dropping the converted output: the same
// parser as view3dscene's, without a display, its warnings on stderr. It
// exits 0 after a parse error too (it skips the rest of the file).
ConvertResult ConvertWithTovrmlx3d(const std::string& wrlPath);

}  // namespace vrml_independent
