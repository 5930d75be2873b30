// Scenes holding every node class and every geometry kind, written by the
// library and read back by Coin3D: each must read without an error, and
// Coin must find exactly the nodes that were built.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"
#include "test_files.h"
#include "vrml_independent_checks.h"

namespace KelVrmlA {
namespace {

namespace fs = std::filesystem;
using Kind = TVrmlGeometryKind;
using Counts = std::map<std::string, int, std::less<>>;

// Every texture and background url points at this image, written beside the
// scene, so that Coin has something to load.
constexpr const char* kImage = "checker.png";

// A 2 x 2 RGB PNG.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
    0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0xff, 0xff, 0x7f, 0x10, 0x06, 0xb2, 0x00, 0x39, 0xd4, 0x07, 0xf9, 0x61,
    0x36, 0xf9, 0x78, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Quotes and backslashes that the writer has to escape.
constexpr const char* kAwkward = R"(say "hi" \ C:\dir\)";

// The list is filled on the heap and handed to the caller, because index fields such as ColorIndex
// and NormalIndex own theirs through a unique_ptr. An empty braced list gives a list without
// entries, not null.
std::unique_ptr<TKelVRMLMFInt32> Ints(std::initializer_list<std::int32_t> items) {
  auto list = std::make_unique<TKelVRMLMFInt32>();
  for (std::int32_t item : items) list->Add(item);
  return list;
}

std::unique_ptr<TKelVRMLMFString> Strings(std::initializer_list<const char*> items) {
  auto list = std::make_unique<TKelVRMLMFString>();
  for (const char* item : items) list->Add(item);
  return list;
}

// Appends to the list that the geometry's own Coordinate node holds, so a second call on the same
// geometry would add to its points, not replace them.
void AddPoints(TKelVRMLGeometry& g, std::initializer_list<TKelVrmlSFVec3F> points) {
  for (const auto& p : points) g.GetCoord()->GetPoint()->Add(p.X, p.Y, p.Z);
}

// Red and blue swap from one color to the next: entry 0 is (0, 0.5, 1), entry 1 is (1, 0.5, 0),
// entry 2 is (0, 0.5, 1) again. All components stay within 0 to 1.
void AddColors(TVRMLColor& color, int count) {
  for (int i = 0; i < count; ++i) color.GetColor()->Add(i % 2, 0.5, (i + 1) % 2);
}

// ---------------------------------------------------------------------------
// Every geometry kind, each in its own shape, with every texture kind and
// DEF/USE at the shape, material and geometry level.

// The X3D XML encoding refuses raw node texts other than "USE name", so the
// face set's normal, a raw text, is left out there.
void BuildGeometry(TKelVRMLFile& doc, bool withRawNormal) {
  TVrmlShape* box = doc.AddShape();
  // The transform below refers to this name with a raw "USE box". VRML wants a DEF before its USE,
  // so this shape has to be added to the document first.
  box->DefName = "box";
  TVrmlAppearance* looks = box->GetAppearance();
  TVrmlMaterial* red = looks->GetMaterial();
  // Named for the cone, whose material is a raw "USE red". Coin counts the shared node once, which
  // is why kGeometryCounts has a single Material.
  red->DefName = "red";
  red->AmbientIntensity = 0.5;
  red->Transparency = 0.25;
  red->Shininess = 0.9;
  red->DiffuseColor.SetValue(1, 0, 0);
  red->EmissiveColor.SetValue(0.2, 0, 0);
  red->SpecularColor.SetValue(1, 1, 1);
  TKelVRMLTexture* image = looks->GetTexture();
  image->Url = kImage;
  image->RepeatS = false;
  image->RepeatT = false;
  // No SetKind() here: the expected counts hold one Box, and this shape is where it comes from, so
  // the scene also checks the kind a geometry starts with.
  box->GetGeometry()->GetSize()->SetValue(1, 2, 0.5);

  TVrmlTransform* copy = doc.AddTransform();
  copy->AddShape()->SetRawText("USE box");
  copy->GetTranslation()->SetValue(3, 0, 0);

  TVrmlShape* cone = doc.AddShape();
  cone->GetAppearance()->GetMaterial()->SetRawText("USE red");
  TKelVRMLGeometry* g = cone->GetGeometry();
  g->SetKind(Kind::Cone);
  g->Radius = 0.5;
  g->Height = 3;
  g->Side = false;

  TVrmlShape* cylinder = doc.AddShape();
  TKelVRMLTexture* pixels = cylinder->GetAppearance()->GetTexture();
  // The kind changes after GetTexture() has made the texture, and a url is set on it although a
  // VRML PixelTexture carries its pixels inline. The scene still has to read back as one
  // PixelTexture.
  pixels->SetTextureKind(TVrmlTextureKind::PixelTexture);
  pixels->Url = kImage;
  pixels->RepeatS = false;
  g = cylinder->GetGeometry();
  g->SetKind(Kind::Cylinder);
  g->Top = false;
  g->Bottom = false;
  g->Radius = 2;

  TVrmlShape* sphere = doc.AddShape();
  TKelVRMLTexture* movie = sphere->GetAppearance()->GetTexture();
  movie->SetTextureKind(TVrmlTextureKind::MovieTexture);
  // The test writes just the image into its folder, so there is no clip behind this url; the node
  // must be read without an error all the same.
  movie->Url = "clip.mpg";
  g = sphere->GetGeometry();
  g->SetKind(Kind::Sphere);
  g->Radius = 2;
  g->DefName = "ball";
  doc.AddShape()->GetGeometry()->SetRawText("USE ball");

  g = doc.AddShape()->GetGeometry();
  g->SetKind(Kind::ElevationGrid);
  // The grid is 3 x 3 points, so the loop below must add 9 heights (0 to 0.8) and AddColors 9
  // colors, one per point. Change a dimension and both have to follow. The spacings make it (3 -
  // 1) * 0.5 = 1 wide and (3 - 1) * 0.25 = 0.5 deep.
  g->XDimension = 3;
  g->ZDimension = 3;
  g->XSpacing = 0.5;
  g->ZSpacing = 0.25;
  g->Solid = false;
  g->CreaseAngle = 0.5;
  for (int i = 0; i < 9; ++i) g->GetHeight()->Add(i * 0.1);
  AddColors(*g->GetColor(), 9);

  // No dimensions: written without fields, not even its color.
  g = doc.AddShape()->GetGeometry();
  g->SetKind(Kind::ElevationGrid);
  g->GetColor()->GetColor()->Add(1, 0, 0);

  doc.AddShape()->GetGeometry()->SetKind(Kind::Extrusion);

  g = doc.AddShape()->GetGeometry();
  g->SetKind(Kind::IndexedFaceSet);
  AddPoints(*g, {TKelVrmlSFVec3F(0, 0, 0), TKelVrmlSFVec3F(1, 0, 0), TKelVrmlSFVec3F(1, 1, 0),
                 TKelVrmlSFVec3F(0, 1, 0)});
  // The unit square as two triangles, 0-1-2 and 0-2-3, that share the diagonal from point 0 to
  // point 2. Each -1 ends a face.
  for (int i : {0, 1, 2, -1, 0, 2, 3, -1}) g->GetCoordIndex()->Add(i);
  AddColors(*g->GetColor(), 2);
  // With one color per face, ColorIndex has an entry per face and no -1: the first triangle takes
  // color 0, the second color 1. NormalIndex below works the same way, both faces naming normal 0,
  // while TexCoordIndex goes by corner and so repeats the layout of the coordinate index, its -1
  // included.
  g->ColorPerVertex = false;
  g->ColorIndex = Ints({0, 1});
  if (withRawNormal) {
    g->Normal = std::make_unique<TKelVrmlSFNode>();
    g->Normal->SetRawText("Normal{vector [0 0 1]}");
  }
  g->NormalPerVertex = false;
  g->NormalIndex = Ints({0, 0});
  g->TexCoordIndex = Ints({0, 1, 2, -1, 0, 2, 3, -1});
  g->Ccw = false;
  g->Solid = false;
  g->CreaseAngle = 1;

  g = doc.AddShape()->GetGeometry();
  g->SetKind(Kind::IndexedFaceSet);
  // These three calls are made for their effect: asking for a list creates it. The face set then
  // has a Coordinate and a Color node without entries, and both are part of the expected counts.
  g->GetCoord()->GetPoint();
  g->GetColor()->GetColor();
  g->GetCoordIndex();

  g = doc.AddShape()->GetGeometry();
  g->SetKind(Kind::IndexedLineSet);
  AddPoints(*g, {TKelVrmlSFVec3F(0, 0, 0), TKelVrmlSFVec3F(0, 150, 0), TKelVrmlSFVec3F(0.5, 0, 0)});
  for (int i : {0, 1, -1, 1, 2, -1}) g->GetCoordIndex()->Add(i);
  AddColors(*g->GetColor(), 2);
  g->ColorPerVertex = false;
  g->ColorIndex = Ints({1, 0});

  g = doc.AddShape()->GetGeometry();
  g->SetKind(Kind::PointSet);
  // The second point mixes 0.0001, 1e-5 and -1, so small magnitudes and a negative number also go
  // through the number output and must be readable for Coin.
  AddPoints(*g, {TKelVrmlSFVec3F(0, 0, 0), TKelVrmlSFVec3F(0.0001, 1e-5, -1)});
  AddColors(*g->GetColor(), 2);

  doc.AddShape()->GetGeometry()->SetKind(Kind::Text);

  // The model's own Normal node, one vector a face.
  g = doc.AddShape()->GetGeometry();
  g->SetKind(Kind::IndexedFaceSet);
  AddPoints(*g, {TKelVrmlSFVec3F(0, 0, 0), TKelVrmlSFVec3F(1, 0, 0), TKelVrmlSFVec3F(1, 1, 0)});
  for (int i : {0, 1, 2, -1}) g->GetCoordIndex()->Add(i);
  // A typed node in the field that took a raw text above. It is filled before the move, since the
  // pointer is null afterwards. As it is no raw text, it stays in the scene built for the XML
  // encoding too.
  auto normal = std::make_unique<TVrmlNormal>();
  normal->GetVector()->Add(0, 0, 1);
  g->Normal = std::move(normal);
  g->NormalPerVertex = false;
}

// What Coin must find for the scene with the raw normal. Nodes written as USE are not counted
// again, so "USE box" adds no 15th Shape and "USE ball" no second Sphere. Six geometries are given
// colors but only 5 Color nodes are expected, because the grid without dimensions does not write
// its own.
const Counts kGeometryCounts = {
    {"Shape", 14},         {"Transform", 1},     {"Appearance", 4},   {"Material", 1},
    {"ImageTexture", 1},   {"PixelTexture", 1},  {"MovieTexture", 1}, {"Box", 1},
    {"Cone", 1},           {"Cylinder", 1},      {"Sphere", 1},       {"ElevationGrid", 2},
    {"Extrusion", 1},      {"IndexedFaceSet", 3}, {"IndexedLineSet", 1}, {"PointSet", 1},
    {"Text", 1},           {"Color", 5},         {"Coordinate", 5},   {"Normal", 2},
};

// ---------------------------------------------------------------------------
// Groups, transforms and anchors nested in each other, with the Text nodes,
// font styles and viewpoints that the grouping factories add.

void BuildGrouping(TKelVRMLFile& doc) {
  TVrmlGroup* axis = doc.AddGroup();
  // Both "USE axis" groups further down refer to this one. Its shape and its inner group are
  // counted once, however often it is used.
  axis->DefName = "axis";
  axis->BBoxCenter = std::make_unique<TKelVrmlSFVec3F>(0, 0.5, 0);
  axis->BBoxSize = std::make_unique<TKelVrmlSFVec3F>(2, 2, 2);
  axis->AddShape()->GetGeometry()->GetSize()->SetValue(0.1, 4, 0.1);
  axis->AddGroup();

  TVrmlTransform* turned = doc.AddTransform();
  turned->BBoxSize = std::make_unique<TKelVrmlSFVec3F>(10, 10, 10);
  turned->Center = std::make_unique<TKelVrmlSFVec3F>(0, 1, 0);
  turned->GetScale()->SetValue(2, 0.5, 1);
  turned->GetTranslation()->SetValue(0, 20, 0);
  // A quarter turn clockwise about z takes the y direction to x, so the upright bar of the reused
  // axis lies along x here, which suits the label "x". VRML applies the scale before the rotation
  // and the translation last.
  turned->GetRotation()->SetValue(0, 0, 1, -std::numbers::pi / 2);
  turned->ScaleOrientation = std::make_unique<TKelVRMLSFRotation>(1, 0, 0, 0.3);
  turned->AddGroup()->SetRawText("USE axis");
  TVrmlText* label = turned->AddText();
  label->GetString()->Add("x");
  label->GetString()->Add(kAwkward);
  // An empty string between quotes is still an entry of the list, so the label has three strings,
  // while Length below gives a value for the first one only.
  label->GetString()->Add("");
  label->Length = std::make_unique<TKelVRMLMFFloat>();
  label->Length->Add(2);
  label->MaxExtent = 5;
  TVRMLFontStyle* font = label->GetFontStyle();
  // The families are flags combined with |, so the font style asks for all three at once, unlike
  // MajorJustify and Style, which take a single value.
  font->Family = FontFamily::Sans | FontFamily::Serif | FontFamily::Typewriter;
  font->MajorJustify = TVrmlJustify::Middle;
  font->MinorJustify = TVrmlJustify::End;
  font->Style = TVrmlFontStyleKind::BoldItalic;
  font->Language = "en";
  font->LeftToRight = false;
  font->TopToBottom = false;
  font->Size = 0.5;
  font->Spacing = 1.5;
  TVrmlViewpoint* onAxis = turned->AddViewpoint();
  onAxis->GetPosition()->SetValue(0, 0, 30);
  onAxis->Description = kAwkward;

  TVrmlTransform* labelled = doc.AddTransform();
  labelled->AddShape()->GetGeometry()->SetKind(Kind::Sphere);
  TVrmlText* vertical = labelled->AddText();
  vertical->GetString()->Add("y");
  vertical->GetFontStyle()->Horizontal = false;
  vertical->GetFontStyle()->MajorJustify = TVrmlJustify::First;
  vertical->GetFontStyle()->MinorJustify = TVrmlJustify::Begin;
  // An empty string list and a font style left at its defaults.
  TVrmlText* blank = labelled->AddText();
  // Neither result is used; the calls create the empty list and the default font style. The third
  // FontStyle in the expected counts is this one.
  blank->GetString();
  blank->GetFontStyle();

  TVrmlAnchor* link = doc.AddAnchor();
  link->GetUrl()->Add(R"(http://example.com/a "b" \c.wrl)");
  link->GetUrl()->Add("second.wrl");
  link->GetParameter()->Add("target=_blank");
  link->Description = kAwkward;
  link->BBoxSize = std::make_unique<TKelVrmlSFVec3F>(1, 1, 1);
  link->AddShape()->GetGeometry()->SetKind(Kind::Cone);

  // A url list without strings, and one never created.
  TVrmlAnchor* nowhere = doc.AddAnchor();
  // This list does hold one string, the empty one, whereas bare below never asks for its url list.
  // Both must still be written as Anchor nodes with their child, which makes 3 anchors with the
  // one above.
  nowhere->GetUrl()->Add("");
  nowhere->GetParameter();
  nowhere->AddGroup();
  TVrmlAnchor* bare = doc.AddAnchor();
  bare->Description = "unused";
  bare->AddTransform();

  TVrmlGroup* outer = doc.AddGroup();
  // The innermost shape gets neither appearance nor geometry. It counts as a Shape, and no
  // geometry count includes it.
  outer->AddTransform()->AddGroup()->AddShape();

  // A ball that turns fully to the viewer, and a sign about the default axis.
  TVrmlBillboard* facing = outer->AddTransform()->AddBillboard();
  facing->AxisOfRotation.SetValue(0, 0, 0);
  facing->AddShape()->GetGeometry()->SetKind(Kind::Sphere);
  TVrmlBillboard* sign = doc.AddBillboard();
  sign->DefName = "sign";
  sign->BBoxSize = std::make_unique<TKelVrmlSFVec3F>(4, 4, 4);
  sign->AddGroup()->SetRawText("USE axis");
}

// The two groups holding "USE axis" are missing from the 5 here, as Coin finds the one node under
// its DEF again. A node added to BuildGrouping has to be added here as well.
const Counts kGroupingCounts = {
    {"Group", 5},  {"Transform", 5}, {"Anchor", 3}, {"Shape", 5},     {"Box", 1},       {"Sphere", 2},
    {"Cone", 1},   {"Text", 3},      {"FontStyle", 3}, {"Viewpoint", 1}, {"Billboard", 2},
};

// ---------------------------------------------------------------------------
// Viewpoints and backgrounds, as roots and as children, with every list
// filled and every list empty.

void BuildBindable(TKelVRMLFile& doc) {
  doc.AddViewpoint();
  TVrmlViewpoint* behind = doc.AddViewpoint();
  behind->Jump = false;
  behind->FieldOfView = 1.2;
  behind->Description = kAwkward;
  behind->GetOrientation()->SetValue(0, 1, 0, std::numbers::pi);
  behind->GetPosition()->SetValue(0, 0, -50);

  TVrmlBackground* full = doc.AddBackground();
  full->GetSkyColor()->Add(0, 0, 1);
  full->GetSkyColor()->Add(0.5, 0.5, 1);
  full->GetSkyColor()->Add(1, 1, 1);
  // VRML fixes the first sky color at the zenith, so a list of angles is one shorter than its
  // colors: 3 sky colors with 2 angles, 2 ground colors with 1.
  full->GetSkyAngle()->Add(0.5);
  full->GetSkyAngle()->Add(1.5);
  full->GetGroundColor()->Add(0, 0.5, 0);
  full->GetGroundColor()->Add(0.2, 0.2, 0.2);
  full->GroundAngle = std::make_unique<TKelVRMLMFFloat>();
  full->GroundAngle->Add(1.2);
  full->TopUrl = Strings({kImage});
  full->BottomUrl = Strings({kImage});
  full->RightUrl = Strings({kImage});
  full->LeftUrl = Strings({kImage});
  full->BackUrl = Strings({kImage});
  full->FrontUrl = Strings({kImage});

  TVrmlBackground* empty = doc.AddBackground();
  empty->GetSkyColor();
  empty->GetGroundColor();
  empty->GetSkyAngle();
  empty->GroundAngle = std::make_unique<TKelVRMLMFFloat>();
  // Two kinds of empty are told apart here: TopUrl is a list without strings, FrontUrl a list with
  // one empty string. Neither may cost the Background node.
  empty->TopUrl = Strings({});
  empty->FrontUrl = Strings({""});

  doc.AddBackground();

  TVrmlGroup* group = doc.AddGroup();
  group->AddViewpoint()->GetOrientation()->SetValue(1, 0, 0, -0.5);
  // The group takes over the node it is handed, and this background has nothing set. Together with
  // the three roots it makes the 4 that are expected.
  group->AddChild(std::make_unique<TVrmlBackground>());
}

const Counts kBindableCounts = {{"Viewpoint", 3}, {"Background", 4}, {"Group", 1}};

// ---------------------------------------------------------------------------

struct Scene {
  // Used as the test name, the name of the scratch folder and the stem of the saved files, so it
  // must be unique and hold only letters, digits and underscores, as GoogleTest asks of parameter
  // names.
  std::string name;
  // Has to stay declared before buildForXml, whose default copies it: members are initialized in
  // the order of their declaration.
  std::function<void(TKelVRMLFile&)> build;
  // Belongs to what build makes, not buildForXml; the X3D test compares the encodings with each
  // other and does not look at it.
  Counts counts;
  std::string lineBreak;
  // The same scene without what only the VRML encodings can write.
  std::function<void(TKelVRMLFile&)> buildForXml = build;
};

// Test names and failure messages show the scene by its name.
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes = {
      {"geometry", [](TKelVRMLFile& doc) { BuildGeometry(doc, true); }, kGeometryCounts, "",
       [](TKelVRMLFile& doc) { BuildGeometry(doc, false); }},
      {"grouping", BuildGrouping, kGroupingCounts, ""},
      {"bindable", BuildBindable, kBindableCounts, ""},
  };
  // The same scenes once more with a line break before every field.
  for (std::size_t i = 0, n = scenes.size(); i < n; ++i) {
    // A copy, because push_back may move the vector's elements and leave a reference dangling. The
    // loop's n is taken before anything is added, so 3 scenes become 6 and the copies are not
    // copied again.
    Scene broken = scenes[i];
    broken.name += "_with_line_breaks";
    broken.lineBreak = "\n";
    scenes.push_back(broken);
  }
  return scenes;
}


class CoinReadsScene : public testing::TestWithParam<Scene> {};

TEST_P(CoinReadsScene, WithoutErrorsAndWithTheNodesBuilt) {
  const Scene& scene = GetParam();
  const test_files::ScratchFolder folder("coin-" + scene.name);
  // The stream is a temporary that closes at the end of this statement, so the whole image is on
  // disk before Coin looks for it.
  std::ofstream(folder / kImage, std::ios::binary)
      .write(reinterpret_cast<const char*>(kPng), sizeof kPng);

  // GetText() is called without options here, so the global is the one way the scene's line break
  // reaches the text. It is put back before the checks, so that tests running later in the process
  // do not inherit it.
  const std::string savedBreak = VrmlLineBreak;
  VrmlLineBreak = scene.lineBreak;
  TKelVRMLFile doc;
  scene.build(doc);
  const std::string text = doc.GetText();
  VrmlLineBreak = savedBreak;

  const vrml_independent::CoinReadResult result =
      vrml_independent::ReadVrmlWithCoin(text, scene.name, folder.Path());
  EXPECT_TRUE(result.ok) << vrml_independent::DescribeCoinFailure(result) << "\nThe text:\n"
                         << text;
  // The maps are compared whole: a class that is missing, one too many of a class, or a class
  // nobody listed fails the test. EXPECT in both checks lets one run report both.
  EXPECT_EQ(result.nodeCounts, scene.counts) << "Coin3D on scene \"" << scene.name << "\"";
}

std::string SceneName(const testing::TestParamInfo<Scene>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Scenes, CoinReadsScene, testing::ValuesIn(Scenes()), SceneName);

// Coin reads no X3D; tovrmlx3d reads all three encodings. The X3D files must
// give no message the VRML 2.0 file does not, the same nodes and USEs, the
// same field values, and the XML must be well-formed.
class Tovrmlx3dReadsX3d : public testing::TestWithParam<Scene> {};

TEST_P(Tovrmlx3dReadsX3d, LikeTheVrmlText) {
  const Scene& scene = GetParam();
  const test_files::ScratchFolder folder("x3d-" + scene.name);
  TKelVRMLFile doc;
  scene.buildForXml(doc);
  // Saves the one document under the scene's name with the given extension. Here the line break
  // travels in the options, so the global stays untouched.
  const auto save = [&](const char* extension, TVrmlEncoding encoding) {
    TVrmlWriteOptions options;
    options.LineBreak = scene.lineBreak;
    options.Encoding = encoding;
    const std::string path = folder / (scene.name + extension);
    doc.SaveToFile(path, options);
    return path;
  };

  const std::string wrl = save(".wrl", TVrmlEncoding::Vrml2);
  const auto vrml = vrml_independent::ConvertWithTovrmlx3d(wrl, true);
  // The VRML 2.0 conversion is the yardstick for the loop below, so the test stops here if it
  // failed. It too comes from buildForXml: with the raw normal in it, the node counts could not
  // match those of the XML.
  ASSERT_EQ(vrml.exitStatus, 0) << vrml.errorOutput;
  const auto vrmlScene = vrml_independent::ReadConvertedScene(vrml.output);
  for (const auto& [extension, encoding] :
       {std::pair{".x3dv", TVrmlEncoding::X3dClassic}, std::pair{".x3d", TVrmlEncoding::X3dXml}}) {
    const std::string x3d = save(extension, encoding);
    const auto converted = vrml_independent::ConvertWithTovrmlx3d(x3d, true);
    EXPECT_EQ(converted.exitStatus, 0) << x3d;
    // Messages as such are allowed, as long as both files give the same ones. The file's text is
    // printed on a difference, since the scratch folder is gone after the test.
    EXPECT_EQ(vrml_independent::Tovrmlx3dMessages(converted, x3d),
              vrml_independent::Tovrmlx3dMessages(vrml, wrl))
        << x3d << "\n" << test_files::ReadFile(x3d);
    const auto x3dScene = vrml_independent::ReadConvertedScene(converted.output);
    EXPECT_EQ(x3dScene.nodeCounts, vrmlScene.nodeCounts) << x3d;
    EXPECT_EQ(x3dScene.useCounts, vrmlScene.useCounts) << x3d;
    EXPECT_EQ(x3dScene.sortedLines, vrmlScene.sortedLines) << x3d;
  }
  // Reads the .x3d file that the loop saved last, so it has to come after the loop and build the
  // same path as save() does.
  const auto xmllint = vrml_independent::RunTool({"xmllint", "--noout", folder / (scene.name + ".x3d")});
  EXPECT_EQ(xmllint.exitStatus, 0) << xmllint.errorOutput;
  // An exit status of 0 still leaves room for warnings, so the error output must be empty as well.
  EXPECT_EQ(xmllint.errorOutput, "");
}

INSTANTIATE_TEST_SUITE_P(Scenes, Tovrmlx3dReadsX3d, testing::ValuesIn(Scenes()), SceneName);

}  // namespace
}  // namespace KelVrmlA
