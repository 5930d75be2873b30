// Shows that the independent checks see what they should, on hand-written
// scenes, before other tests trust them with our output.
#include "test_files.h"
#include "vrml_independent_checks.h"

#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>

namespace vrml_independent {
namespace {

namespace fs = std::filesystem;

// The line break belongs to the header: Scene appends the body directly, and the header must stand
// on a line of its own.
constexpr std::string_view kHeader = "#VRML V2.0 utf8\n";

// Two transforms share one DEF'd shape; a third shape USEs its material and
// points, so several nodes are reached more than once.
constexpr const char* kSharedNodes = R"(
Viewpoint { position 2 0.5 10 description "front" }
DEF Body Transform {
  translation 0 1 0
  children [
    DEF Tri Shape {
      appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } }
      geometry IndexedFaceSet {
        coord DEF Pts Coordinate { point [0 0 0, 1 0 0, 1 1 0, 0 1 0] }
        color Color { color [1 0 0, 0 1 0, 0 0 1, 1 1 0] }
        coordIndex [0 1 2 -1, 0 2 3 -1]
        colorPerVertex TRUE
      }
    }
  ]
}
Transform { translation 2 0 0 children [ USE Tri ] }
Transform {
  translation 4 0 0
  children [
    Shape {
      appearance Appearance { material USE Red }
      geometry IndexedFaceSet { coord USE Pts coordIndex [0 1 2 3 -1] }
    }
  ]
}
Shape { geometry Text { string "hi" fontStyle FontStyle { size 0.5 } } }
)";

// Field value missing: the field name is followed by the closing brace.
constexpr const char* kFieldWithoutValue =
    "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0] } coordIndex } }\n";

std::string Scene(std::string_view body) { return std::string(kHeader).append(body); }

// url goes between the quotes unescaped, so it must hold no quote or backslash.
std::string TexturedBox(const std::string& url) {
  return Scene("Shape { appearance Appearance { texture ImageTexture { url \"" + url +
               "\" } } geometry Box {} }\n");
}

// Named after the running test, to tell leftovers apart.
class ScratchFolder : public test_files::ScratchFolder {
 public:
  // current_test_info() is null while no test runs, so create this only inside a test body.
  ScratchFolder()
      : test_files::ScratchFolder(
            std::string("selftest-") + testing::UnitTest::GetInstance()->current_test_info()->name()) {}
};

// Tri sits under two Transforms yet is one Shape; with the shape that reuses its material and the
// Text shape that makes 3. Red and Pts are likewise one Material and one Coordinate. The Text
// shape has no Appearance, which leaves 2 of those, and all the counts add up to 16.
TEST(CoinRead, CountsEachSharedNodeOnce) {
  const CoinReadResult result = ReadVrmlWithCoin(Scene(kSharedNodes), "shared nodes");
  ASSERT_TRUE(result.ok) << DescribeCoinFailure(result);
  EXPECT_TRUE(result.messages.empty());
  const std::map<std::string, int, std::less<>> expected = {
      {"Appearance", 2}, {"Color", 1},     {"Coordinate", 1}, {"FontStyle", 1},
      {"IndexedFaceSet", 2}, {"Material", 1}, {"Shape", 3},      {"Text", 1},
      {"Transform", 3},  {"Viewpoint", 1},
  };
  // Comparing the whole map also catches node types that should not be there, which single lookups
  // would miss.
  EXPECT_EQ(result.nodeCounts, expected);
  EXPECT_EQ(result.TotalNodes(), 16);
  EXPECT_EQ(result.Count("Shape"), 3);
  EXPECT_EQ(result.Count("Box"), 0);
}

// name serves as the scene name in the report and, without its spaces, as the test name. coinSays
// is a part of the message Coin must give.
struct BrokenScene {
  const char* name;
  std::string text;
  const char* coinSays;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BrokenScene& scene, std::ostream* out) { *out << scene.name; }

class CoinRejects : public testing::TestWithParam<BrokenScene> {};

// Searches the description rather than the raw messages, so it also shows that a failure report
// names its scene and carries Coin's own words.
TEST_P(CoinRejects, WithItsOwnMessage) {
  const BrokenScene& scene = GetParam();
  const CoinReadResult result = ReadVrmlWithCoin(scene.text, scene.name);
  EXPECT_FALSE(result.ok);
  const std::string description = DescribeCoinFailure(result);
  EXPECT_NE(description.find(scene.name), std::string::npos) << description;
  EXPECT_NE(description.find(scene.coinSays), std::string::npos) << description;
}

INSTANTIATE_TEST_SUITE_P(
    BrokenScenes, CoinRejects,
    testing::Values(
        BrokenScene{"field without value", Scene(kFieldWithoutValue),
                    "Couldn't read value for field \"coordIndex\""},
        BrokenScene{"USE before DEF", Scene("Transform { children USE Nowhere }\n"),
                    "Unknown reference \"Nowhere\""},
        BrokenScene{"unclosed list",
                    Scene("Transform { children [ Shape { geometry Box {} } }\n"),
                    "Premature end of array"},
        BrokenScene{"misspelt field", Scene("Shape { geometry Box { sise 1 2 3 } }\n"),
                    "Unknown field \"sise\""},
        // Without a header Coin takes the text for Inventor, where Shape is abstract.
        BrokenScene{"no header", "Shape { geometry Box {} }\n", "Class \"Shape\" is abstract"}),
    [](const testing::TestParamInfo<BrokenScene>& param) {
      // GoogleTest does not accept spaces in test names, so "USE before DEF" becomes
      // "USEbeforeDEF". The names must still differ once the spaces are gone.
      std::string name = param.param.name;
      std::erase(name, ' ');
      return name;
    });

// Coin can read VRML 1.0 as well, so the read itself succeeds and it is isVrml2 that keeps ok
// false.
TEST(CoinRead, OtherVersionsAreNotAccepted) {
  const CoinReadResult result = ReadVrmlWithCoin("#VRML V1.0 ascii\nSeparator { Cube {} }\n", "v1");
  EXPECT_TRUE(result.readSucceeded);
  EXPECT_FALSE(result.isVrml2);
  EXPECT_FALSE(result.ok);
}

TEST(CoinRead, ToleratesOnlyAnImageItCannotLoad) {
  const ScratchFolder folder;
  // The pixels are left unset, as the picture only has to load.
  ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(folder / "there.png")));

  // The scene comes from memory and has no folder of its own, so the scratch folder is passed as
  // the place to look for the image.
  const CoinReadResult missing = ReadVrmlWithCoin(TexturedBox("missing.png"), "missing image", folder.Path());
  EXPECT_TRUE(missing.ok) << DescribeCoinFailure(missing);
  // An assertion, since the next line indexes the first message.
  ASSERT_EQ(missing.messages.size(), 1u);
  EXPECT_NE(missing.messages[0].find("missing.png"), std::string::npos);
  // The node counts even though its image could not be loaded.
  EXPECT_EQ(missing.Count("ImageTexture"), 1);

  const CoinReadResult present = ReadVrmlWithCoin(TexturedBox("there.png"), "present image", folder.Path());
  EXPECT_TRUE(present.ok) << DescribeCoinFailure(present);
  EXPECT_TRUE(present.messages.empty()) << DescribeCoinFailure(present);

  // Tolerating the image must not hide a real error in the same scene.
  const CoinReadResult both = ReadVrmlWithCoin(TexturedBox("missing.png") + kFieldWithoutValue, "both");
  // One message outside the tolerated kind is enough to make ok false, whatever image messages
  // stand beside it.
  EXPECT_FALSE(both.ok);
}

// view3dscene keeps going after a parse error and exits 0: only its log
// shows what it skipped.
TEST(View3dscene, RendersAndReportsThroughItsLog) {
  // Four scenes follow: a good one, one with a missing image, one with a parse error and one
  // without a header. They show which field of the result gives each case away.
  const ScratchFolder folder;
  const std::string good = folder.Write("good.wrl", Scene(kSharedNodes));
  const RenderResult drawn = RenderWithView3dscene(good, folder / "good.png");
  EXPECT_TRUE(drawn.Clean()) << DescribeRender(good, drawn);
  EXPECT_EQ(drawn.pngWidth, 1024);
  EXPECT_EQ(drawn.pngHeight, 768);
  EXPECT_NE(drawn.log.find("Loaded \"" + good + "\""), std::string::npos) << drawn.log;

  const std::string textured = folder.Write("textured.wrl", TexturedBox("missing.png"));
  const RenderResult untextured = RenderWithView3dscene(textured, folder / "textured.png");
  // A missing image leaves the render Clean, in line with what ok tolerates for Coin, but the
  // warning is still listed.
  EXPECT_TRUE(untextured.Clean()) << DescribeRender(textured, untextured);
  ASSERT_EQ(untextured.warnings.size(), 1u) << DescribeRender(textured, untextured);
  EXPECT_NE(untextured.warnings[0].find("missing.png\": No such file"), std::string::npos)
      << untextured.warnings[0];

  const std::string bad = folder.Write("bad.wrl", Scene(kFieldWithoutValue));
  const RenderResult broken = RenderWithView3dscene(bad, folder / "bad.png");
  EXPECT_EQ(broken.exitStatus, 0);
  EXPECT_FALSE(broken.Clean());
  ASSERT_EQ(broken.warnings.size(), 1u) << DescribeRender(bad, broken);
  // The parser meets the closing brace where the first number of coordIndex should be.
  EXPECT_NE(broken.warnings[0].find("Expected integer, got \"}\""), std::string::npos);

  // A file it cannot open at all goes to stderr, and the screenshot is empty.
  const std::string unreadable = folder.Write("unreadable.wrl", "Shape { geometry Box {} }\n");
  const RenderResult empty = RenderWithView3dscene(unreadable, folder / "unreadable.png");
  EXPECT_EQ(empty.exitStatus, 0);
  EXPECT_NE(empty.errorOutput.find("Error while loading scene"), std::string::npos)
      << DescribeRender(unreadable, empty);
  // The picture file is written even though nothing was loaded, so its existence does not prove a
  // render; pngNonBlank tells the two apart.
  EXPECT_TRUE(empty.pngExists);
  EXPECT_FALSE(empty.pngNonBlank);
}

// The exit status is 0 for the good and the broken scene alike, so a caller has to look at
// errorOutput to tell them apart.
TEST(Tovrmlx3d, ReportsParseErrorsOnStderr) {
  const ScratchFolder folder;
  const ConvertResult good = ConvertWithTovrmlx3d(folder.Write("good.wrl", Scene(kSharedNodes)));
  EXPECT_EQ(good.exitStatus, 0);
  EXPECT_EQ(good.errorOutput, "");

  const ConvertResult bad = ConvertWithTovrmlx3d(folder.Write("bad.wrl", Scene(kFieldWithoutValue)));
  EXPECT_EQ(bad.exitStatus, 0);
  EXPECT_NE(bad.errorOutput.find("Expected integer"), std::string::npos) << bad.errorOutput;
}

// The converted text counts each node written out once and each USE under
// the type of its DEF; messages compare equal across file names.
TEST(Tovrmlx3d, OutputCountsNodesAndUsesByType) {
  const ScratchFolder folder;
  const std::string shared = folder.Write("shared.wrl", Scene(kSharedNodes));
  // The flag is passed here because the converted text is read below; the other conversions in
  // these tests look only at the status and the error output.
  const ConvertResult converted = ConvertWithTovrmlx3d(shared, true);
  ASSERT_EQ(converted.errorOutput, "");
  const ConvertedScene scene = ReadConvertedScene(converted.output);
  // The same counts as Coin gives for this scene, so the two readers can be compared type by type.
  const std::map<std::string, int, std::less<>> nodes = {
      {"Viewpoint", 1}, {"Transform", 3},      {"Shape", 3},      {"Appearance", 2},
      {"Material", 1},  {"IndexedFaceSet", 2}, {"Coordinate", 1}, {"Color", 1},
      {"Text", 1},      {"FontStyle", 1}};
  EXPECT_EQ(scene.nodeCounts, nodes) << converted.output;
  // USE Tri counts as a Shape, USE Red as a Material and USE Pts as a Coordinate. Body has a DEF
  // but no USE, so Transform is missing here.
  const std::map<std::string, int, std::less<>> uses = {{"Shape", 1}, {"Material", 1}, {"Coordinate", 1}};
  EXPECT_EQ(scene.useCounts, uses) << converted.output;
  // find compares whole lines, so the field must appear as exactly this text, without indentation.
  EXPECT_NE(std::find(scene.sortedLines.begin(), scene.sortedLines.end(), "description \"front\""),
            scene.sortedLines.end());

  const std::string bad = folder.Write("bad.wrl", Scene(kFieldWithoutValue));
  const std::string renamed = folder.Write("other name.wrl", Scene(kFieldWithoutValue));
  // Both files hold the same text, so a difference between the lists could come only from the file
  // name. Each call gets the path of its own file for that reason.
  const std::vector<std::string> messages = Tovrmlx3dMessages(ConvertWithTovrmlx3d(bad), bad);
  // Two empty lists would also compare equal and prove nothing.
  EXPECT_FALSE(messages.empty());
  EXPECT_EQ(messages, Tovrmlx3dMessages(ConvertWithTovrmlx3d(renamed), renamed));
}

}  // namespace
}  // namespace vrml_independent
