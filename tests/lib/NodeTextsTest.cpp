// Node texts of the shape, geometry, text, grouping and bindable families,
// character for character, and how those nodes are owned and placed.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"

namespace KelVrmlA {
namespace {

// One row of a table: how to make a text and what it must be. The text is built by a function and
// not stored, because the tables are filled before any test has set the line break and the decimal
// separator.
struct TextCase {
  std::string name;
  std::function<std::string()> build;
  std::string expected;
  // VrmlLineBreak while the text is built.
  std::string lineBreak;
};

// A case that builds a Node, lets `configure` set it up and takes its text.
template <class Node>
TextCase Text(std::string name, std::type_identity_t<std::function<void(Node&)>> configure,
              std::string expected, std::string lineBreak = "") {
  // Node has to be named at the call: type_identity_t keeps configure out of template deduction,
  // which lets a plain lambda convert to the std::function parameter.
  return {std::move(name),
          [configure = std::move(configure)] {
            // A new node for each run, so no case sees the fields another one set.
            Node node;
            configure(node);
            return node.GetText();
          },
          std::move(expected), std::move(lineBreak)};
}

// For index fields that the tests fill by assigning a whole list, such as TexCoordIndex, instead
// of adding through a getter.
std::unique_ptr<TKelVRMLMFInt32> Ints(std::initializer_list<std::int32_t> items) {
  auto list = std::make_unique<TKelVRMLMFInt32>();
  for (std::int32_t item : items) list->Add(item);
  return list;
}

// The same for lists of numbers, such as the Length of a text or the GroundAngle of a background.
std::unique_ptr<TKelVRMLMFFloat> Floats(std::initializer_list<double> items) {
  auto list = std::make_unique<TKelVRMLMFFloat>();
  for (double item : items) list->Add(item);
  return list;
}

// The same for lists of urls, such as the six sides of a background.
std::unique_ptr<TKelVRMLMFString> Strings(std::initializer_list<const char*> items) {
  auto list = std::make_unique<TKelVRMLMFString>();
  for (const char* item : items) list->Add(item);
  return list;
}

// The library has no Normal node class; a bare node with the keyword stands in.
std::unique_ptr<TKelVrmlSFNode> NormalNode() {
  auto node = std::make_unique<TKelVrmlSFNode>();
  // The keyword set here is all this node writes, giving "Normal{}", which is enough to check
  // where a geometry puts its normal.
  node->SetNodeType("Normal");
  return node;
}

// Texts depend on two process-wide settings; each test fixes them and puts
// them back.
class SettingsGuard {
 public:
  // The old values are copied in the initializer list, before the body overwrites them.
  explicit SettingsGuard(const std::string& lineBreak)
      : lineBreak_(VrmlLineBreak), separator_(DecimalSeparator) {
    VrmlLineBreak = lineBreak;
    DecimalSeparator = '.';
  }
  // Runs also when an ASSERT leaves the test early, so the settings are put back on that path too.
  ~SettingsGuard() {
    VrmlLineBreak = lineBreak_;
    DecimalSeparator = separator_;
  }
  // A copy would restore the settings a second time, possibly after another guard had changed
  // them.
  SettingsGuard(const SettingsGuard&) = delete;
  SettingsGuard& operator=(const SettingsGuard&) = delete;

 private:
  std::string lineBreak_;
  char separator_;
};

// Runs the one test body below over the tables; each table is registered under its own prefix.
class NodeText : public testing::TestWithParam<TextCase> {};

TEST_P(NodeText, IsWrittenExactly) {
  // The guard has to exist before build is called, since the text is made inside that call and
  // depends on both settings.
  const SettingsGuard settings(GetParam().lineBreak);
  EXPECT_EQ(GetParam().build(), GetParam().expected);
}

// The name of the row becomes the end of the test's name, so within a table the names must differ
// and hold only letters, digits and underscores, as googletest requires.
std::string CaseName(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

using Kind = TVrmlGeometryKind;

// ---------------------------------------------------------------------------
// Shape, appearance, material, texture

const std::vector<TextCase> kShapeCases = {
    Text<TVrmlShape>("EmptyShape", [](TVrmlShape&) {}, "Shape{}"),
    Text<TVrmlShape>(
        "ShapeWithSphereOnly", [](TVrmlShape& s) { s.GetGeometry()->SetKind(Kind::Sphere); },
        "Shape{ geometry Sphere{}}"),
    Text<TVrmlShape>(
        "AppearanceAskedTwiceIsWrittenOnce",
        [](TVrmlShape& s) {
          // Asking creates the appearance, and the second call returns the same one, so a getter
          // used only to look would already change the text.
          s.GetAppearance();
          s.GetAppearance();
        },
        "Shape{ appearance Appearance{}}"),
    Text<TVrmlShape>(
        "AppearanceBeforeGeometry",
        [](TVrmlShape& s) {
          // The geometry is made first but written second: order in the text is fixed by the
          // class, not by the calls. The new geometry is a box, whose size is written even at its
          // default.
          s.GetGeometry();
          s.GetAppearance()->GetMaterial();
        },
        "Shape{ appearance Appearance{ material Material{}} geometry Box{ size 2 2 2}}"),
    Text<TVrmlAppearance>(
        "MaterialBeforeTexture",
        [](TVrmlAppearance& a) {
          // Made in the opposite order to the one expected, so an order taken from the calls would
          // fail.
          a.GetTexture();
          a.GetMaterial();
        },
        "Appearance{ material Material{} texture ImageTexture{}}"),
    Text<TVrmlMaterial>("NewMaterial", [](TVrmlMaterial&) {}, "Material{}"),
    Text<TVrmlMaterial>(
        "DiffuseThenEmissive",
        [](TVrmlMaterial& m) {
          // The emissive color is set first and must still come second.
          m.EmissiveColor.SetValue(0, 0, 1);
          m.DiffuseColor.SetValue(1, 0, 0);
        },
        "Material{ diffuseColor 1 0 0 emissiveColor 0 0 1}"),
    Text<TVrmlMaterial>(
        "NumbersKeepTheirZeroColorsDropIt",
        [](TVrmlMaterial& m) {
          // Two number forms meet in one node: single numbers are written as 0.5, while the
          // components of a color lose the leading zero and become .5.
          m.Transparency = 0.5;
          m.DiffuseColor.SetValue(0.5, 0.5, 0.5);
        },
        "Material{ transparency 0.5 diffuseColor .5 .5 .5}"),
    Text<TVrmlMaterial>(
        "EveryMaterialField",
        [](TVrmlMaterial& m) {
          // Fields are set from last to first, so the expected text shows the class's own order:
          // the three numbers, then the three colors.
          m.SpecularColor.SetValue(1, 1, 1);
          m.EmissiveColor.SetValue(0.2, 0.2, 0.2);
          m.DiffuseColor.SetValue(0, 1, 0);
          m.Shininess = 1;
          m.Transparency = 0.25;
          m.AmbientIntensity = 0.5;
        },
        "Material{ ambientIntensity 0.5 transparency 0.25 shininess 1 diffuseColor 0 1 0"
        " emissiveColor .2 .2 .2 specularColor 1 1 1}"),
    Text<TKelVRMLTexture>(
        "TextureWithoutUrlWritesNothing", [](TKelVRMLTexture& t) { t.RepeatS = false; },
        "ImageTexture{}"),
    Text<TKelVRMLTexture>(
        "TextureUrlThenRepeatFlags",
        [](TKelVRMLTexture& t) {
          // A repeat flag is written only when it is FALSE, and for an image only beside a url, as
          // the case above shows. S comes before T although T is set first.
          t.Url = "wood.png";
          t.RepeatT = false;
          t.RepeatS = false;
        },
        R"(ImageTexture{ url "wood.png" repeatS FALSE repeatT FALSE})"),
    Text<TKelVRMLTexture>(
        "MovieTextureChangesOnlyTheKeyword",
        [](TKelVRMLTexture& t) {
          t.Url = "clip.mpg";
          t.RepeatT = false;
          // The kind is changed after the fields, which shows that the change clears neither the
          // url nor the flag.
          t.SetTextureKind(TVrmlTextureKind::MovieTexture);
        },
        R"(MovieTexture{ url "clip.mpg" repeatT FALSE})"),
    Text<TKelVRMLTexture>(
        "PixelTextureHasNoUrl",
        [](TKelVRMLTexture& t) {
          // Here the url is held but not written, and the repeat flag appears without it, unlike
          // in an image texture.
          t.SetTextureKind(TVrmlTextureKind::PixelTexture);
          t.Url = "ignored.png";
          t.RepeatS = false;
        },
        "PixelTexture{ repeatS FALSE}"),
    Text<TKelVRMLTexture>(
        "TextureUrlIsEscaped", [](TKelVRMLTexture& t) { t.Url = R"(C:\a "b".png)"; },
        R"(ImageTexture{ url "C:\\a \"b\".png"})"),
};
// The prefix leads the test name, as in Shape/NodeText.IsWrittenExactly/EmptyShape, which can be
// used to run a single row.
INSTANTIATE_TEST_SUITE_P(Shape, NodeText, testing::ValuesIn(kShapeCases), CaseName);

// ---------------------------------------------------------------------------
// Geometry

const std::vector<TextCase> kGeometryCases = {
    Text<TKelVRMLGeometry>("NewGeometryIsBox", [](TKelVRMLGeometry&) {}, "Box{ size 2 2 2}"),
    Text<TKelVRMLGeometry>(
        "BoxKindResetsSize",
        [](TKelVRMLGeometry& g) {
          // The node is already a box, yet setting the kind again puts the size back to 2 2 2. A
          // size must therefore be set after the kind.
          g.GetSize()->SetValue(5, 6, 7);
          g.SetKind(Kind::Box);
        },
        "Box{ size 2 2 2}"),
    Text<TKelVRMLGeometry>(
        "BoxSizeInPlainForm", [](TKelVRMLGeometry& g) { g.GetSize()->SetValue(0.5, 0.5, 0.5); },
        "Box{ size 0.5 0.5 0.5}"),
    Text<TKelVRMLGeometry>(
        "BoxSizeNotWrittenForOtherKinds",
        [](TKelVRMLGeometry& g) {
          // The size stays in the node but belongs to no field of a point set, so it does not
          // reach the text.
          g.GetSize()->SetValue(5, 5, 5);
          g.SetKind(Kind::PointSet);
        },
        "PointSet{}"),
    Text<TKelVRMLGeometry>(
        "DefaultCone", [](TKelVRMLGeometry& g) { g.SetKind(Kind::Cone); }, "Cone{}"),
    Text<TKelVRMLGeometry>(
        "ConeRadius",
        [](TKelVRMLGeometry& g) {
          // The kind has to come first, as in the other cases, because SetKind also sets fields.
          // The one Radius member is written under the cone's keyword, bottomRadius.
          g.SetKind(Kind::Cone);
          g.Radius = 0.5;
        },
        "Cone{ bottomRadius 0.5}"),
    Text<TKelVRMLGeometry>(
        "ConeRadiusWithoutSide",
        [](TKelVRMLGeometry& g) {
          // Both fields differ from the cone's defaults; the height stays at 2 and is left out.
          g.SetKind(Kind::Cone);
          g.Radius = 0.5;
          g.Side = false;
        },
        "Cone{ bottomRadius 0.5 side FALSE}"),
    Text<TKelVRMLGeometry>(
        "EveryConeField",
        [](TKelVRMLGeometry& g) {
          // Set in a mixed order; the text has radius and height, then side and bottom.
          g.SetKind(Kind::Cone);
          g.Bottom = false;
          g.Side = false;
          g.Height = 3;
          g.Radius = 2;
          g.Top = false;  // not a cone field
        },
        "Cone{ bottomRadius 2 height 3 side FALSE bottom FALSE}"),
    Text<TKelVRMLGeometry>(
        "CylinderRadiusHeightTop",
        [](TKelVRMLGeometry& g) {
          // The same members as for the cone, but Radius is now written as "radius" and Top
          // counts.
          g.SetKind(Kind::Cylinder);
          g.Radius = 3;
          g.Height = 6;
          g.Top = false;
        },
        "Cylinder{ radius 3 height 6 top FALSE}"),
    Text<TKelVRMLGeometry>(
        "CylinderFlagsInOrder",
        [](TKelVRMLGeometry& g) {
          // Each flag is written only because it is FALSE, in the fixed order side, top, bottom.
          g.SetKind(Kind::Cylinder);
          g.Bottom = false;
          g.Top = false;
          g.Side = false;
        },
        "Cylinder{ side FALSE top FALSE bottom FALSE}"),
    Text<TKelVRMLGeometry>(
        "DefaultSphere", [](TKelVRMLGeometry& g) { g.SetKind(Kind::Sphere); }, "Sphere{}"),
    Text<TKelVRMLGeometry>(
        "SphereRadius",
        [](TKelVRMLGeometry& g) {
          // A sphere keeps its default radius out of the text, so it takes a value other than 1 to
          // see the field.
          g.SetKind(Kind::Sphere);
          g.Radius = 2;
        },
        "Sphere{ radius 2}"),
    Text<TKelVRMLGeometry>(
        "ConeThenSphereWritesOnlyRadius",
        [](TKelVRMLGeometry& g) {
          // Side stays false through the change of kind, but a sphere has no such field and writes
          // its radius alone.
          g.SetKind(Kind::Cone);
          g.Side = false;
          g.SetKind(Kind::Sphere);
          g.Radius = 3;
        },
        "Sphere{ radius 3}"),
    Text<TKelVRMLGeometry>(
        "ElevationGridNeedsBothDimensions",
        [](TKelVRMLGeometry& g) {
          // ZDimension is left unset, and then nothing is written: the height and color that were
          // given are dropped as well.
          g.SetKind(Kind::ElevationGrid);
          g.XDimension = 41;
          g.GetHeight()->Add(1);
          g.GetColor()->GetColor()->Add(1, 0, 0);
        },
        "ElevationGrid{}"),
    Text<TKelVRMLGeometry>(
        "ElevationGridAsTheExamplesWriteIt",
        [](TKelVRMLGeometry& g) {
          // With both dimensions set, the spacings are written even at their default of 1. This
          // group ends with a blank of its own, hence the two blanks before color. The heights use
          // the short form, so 0.5 becomes .5.
          g.SetKind(Kind::ElevationGrid);
          g.XDimension = 41;
          g.ZDimension = 41;
          g.Solid = false;
          g.GetHeight()->Add(0);
          g.GetHeight()->Add(0.5);
          g.GetColor()->GetColor()->Add(1, 0, 0);
        },
        "ElevationGrid{ xDimension 41 zDimension 41 xSpacing 1 zSpacing 1  color Color{ color [1 0 "
        "0]} solid FALSE height [0,.5]}"),
    Text<TKelVRMLGeometry>(
        "EveryElevationGridField",
        [](TKelVRMLGeometry& g) {
          // Filled nearly backwards to show the fixed order. An empty height list is still written
          // as "height []", while a color node without a list is just "Color{}".
          g.SetKind(Kind::ElevationGrid);
          g.GetHeight();
          g.CreaseAngle = 0.5;
          g.NormalPerVertex = false;
          g.Solid = false;
          g.ColorPerVertex = false;
          g.Ccw = false;
          g.Normal = NormalNode();
          g.GetColor();
          g.XSpacing = 0.5;
          // Numbers may take an exponent: 150 is written as 1.5E2.
          g.ZSpacing = 150;
          g.XDimension = 2;
          g.ZDimension = 3;
        },
        "ElevationGrid{ xDimension 2 zDimension 3 xSpacing 0.5 zSpacing 1.5E2  color Color{} "
        "normal Normal{} ccw FALSE colorPerVertex FALSE solid FALSE normalPerVertex FALSE "
        "creaseAngle 0.5 height []}"),
    Text<TKelVRMLGeometry>(
        "FaceSetNormalPerVertexOff",
        [](TKelVRMLGeometry& g) {
          // A face set needs neither points nor indices to be written; a single flag is enough.
          g.SetKind(Kind::IndexedFaceSet);
          g.NormalPerVertex = false;
        },
        "IndexedFaceSet{ normalPerVertex FALSE}"),
    Text<TKelVRMLGeometry>(
        "FaceSetEmptyLists",
        [](TKelVRMLGeometry& g) {
          // An index list that exists is written even when empty, but an empty point list leaves
          // no trace inside "Coordinate{}".
          g.SetKind(Kind::IndexedFaceSet);
          g.GetCoordIndex();
          g.GetCoord()->GetPoint();
          g.GetColor();
        },
        "IndexedFaceSet{ color Color{} coord Coordinate{} coordIndex []}"),
    Text<TKelVRMLGeometry>(
        "EveryFaceSetField",
        [](TKelVRMLGeometry& g) {
          // The whole field order of a face set, with the fields set mostly in reverse. The index
          // lists come in four places: coordIndex and colorIndex before the normal, normalIndex
          // and texCoordIndex at the end.
          g.SetKind(Kind::IndexedFaceSet);
          g.TexCoordIndex = Ints({0, 1, 2, -1});
          g.NormalIndex = Ints({0, -1});
          g.CreaseAngle = 0.5;
          g.NormalPerVertex = false;
          g.Solid = false;
          g.ColorPerVertex = false;
          g.Ccw = false;
          g.Normal = NormalNode();
          g.ColorIndex = Ints({0});
          g.GetCoordIndex()->Add(0);
          g.GetCoordIndex()->Add(1);
          g.GetCoordIndex()->Add(2);
          // The -1 that ends a face is an ordinary list item here; the test adds it itself and it
          // is written like the rest.
          g.GetCoordIndex()->Add(-1);
          g.GetCoord()->GetPoint()->Add(0, 0, 0);
          g.GetCoord()->GetPoint()->Add(1, 0, 0);
          g.GetCoord()->GetPoint()->Add(0, 1, 0);
          g.GetColor()->GetColor()->Add(1, 0, 0);
          g.XDimension = 2;  // not a face set field
          g.ZDimension = 2;
        },
        "IndexedFaceSet{ color Color{ color [1 0 0]} coord Coordinate{ point [0 0 0,1 0 0,0 1 "
        "0]} coordIndex [0,1,2,-1] colorIndex [0] normal Normal{} ccw FALSE colorPerVertex FALSE "
        "solid FALSE normalPerVertex FALSE creaseAngle 0.5 normalIndex [0,-1] texCoordIndex "
        "[0,1,2,-1]}"),
    Text<TKelVRMLGeometry>(
        "LineSetColorCoordIndex",
        [](TKelVRMLGeometry& g) {
          // Points and indices are added before the colors, yet color leads the text. List items
          // are separated by commas, the components inside one item by blanks.
          g.SetKind(Kind::IndexedLineSet);
          g.GetCoordIndex()->Add(0);
          g.GetCoordIndex()->Add(1);
          g.GetCoordIndex()->Add(-1);
          g.GetCoord()->GetPoint()->Add(0, 0, 0);
          g.GetCoord()->GetPoint()->Add(1, 1, 1);
          g.GetColor()->GetColor()->Add(1, 0, 0);
          g.GetColor()->GetColor()->Add(0, 0, 1);
        },
        "IndexedLineSet{ color Color{ color [1 0 0,0 0 1]} coord Coordinate{ point [0 0 0,1 1 "
        "1]} coordIndex [0,1,-1]}"),
    Text<TKelVRMLGeometry>(
        "LineSetColorPerVertexOffComesLast",
        [](TKelVRMLGeometry& g) {
          // A line set writes its color flag after both index lists, where a face set has it after
          // the normal. Solid and the normal are held but left out.
          g.SetKind(Kind::IndexedLineSet);
          g.ColorPerVertex = false;
          g.ColorIndex = Ints({1});
          g.GetCoordIndex()->Add(0);
          g.Solid = false;  // not a line set field
          g.Normal = NormalNode();
        },
        "IndexedLineSet{ coordIndex [0] colorIndex [1] colorPerVertex FALSE}"),
    Text<TKelVRMLGeometry>(
        "PointSetColorThenCoord",
        [](TKelVRMLGeometry& g) {
          // Only color and coordinate belong to a point set; the index added last is ignored.
          g.SetKind(Kind::PointSet);
          g.GetCoord()->GetPoint()->Add(0.5, 0, 0);
          g.GetColor()->GetColor()->Add(0, 1, 0);
          g.GetCoordIndex()->Add(0);  // not a point set field
        },
        "PointSet{ color Color{ color [0 1 0]} coord Coordinate{ point [.5 0 0]}}"),
    Text<TKelVRMLGeometry>(
        "ExtrusionWritesNoFields",
        [](TKelVRMLGeometry& g) {
          // An extrusion keeps the radius, flag and color it is given but writes only its keyword
          // and braces.
          g.SetKind(Kind::Extrusion);
          g.Radius = 5;
          g.Solid = false;
          g.GetColor()->GetColor()->Add(1, 0, 0);
        },
        "Extrusion{}"),
    Text<TKelVRMLGeometry>(
        "TextKindWritesNoFields",
        [](TKelVRMLGeometry& g) {
          // Height and points belong to other kinds, and no text fields were asked for, so the
          // braces stay empty.
          g.SetKind(Kind::Text);
          g.Height = 5;
          g.GetCoord()->GetPoint()->Add(1, 1, 1);
        },
        "Text{}"),
    Text<TKelVRMLGeometry>(
        "TextKindWritesItsTextFields",
        [](TKelVRMLGeometry& g) {
          // GetTextFields makes the object that holds the string and font style; their text
          // appears directly inside the geometry's braces, without a nested Text node.
          g.SetKind(Kind::Text);
          g.GetTextFields()->GetString()->Add("Peak");
          g.GetTextFields()->GetFontStyle()->Size = 2;
        },
        R"(Text{ string ["Peak"] fontStyle FontStyle{ size 2}})"),
};
INSTANTIATE_TEST_SUITE_P(Geometry, NodeText, testing::ValuesIn(kGeometryCases), CaseName);

// ---------------------------------------------------------------------------
// Coordinate, color, text, font style

const std::vector<TextCase> kCoordColorTextCases = {
    Text<TVrmlNormal>("NewNormal", [](TVrmlNormal&) {}, "Normal{}"),
    Text<TVrmlNormal>("NormalWithEmptyList", [](TVrmlNormal& n) { n.GetVector(); }, "Normal{}"),
    Text<TVrmlNormal>(
        "NormalVectorsInShortForm",
        [](TVrmlNormal& n) {
          // The short form drops the zero only in front of a positive fraction: 0.5 becomes .5 but
          // -0.5 stays whole.
          n.GetVector()->Add(0, 0, 1);
          n.GetVector()->Add(0.5, -0.5, 0);
        },
        "Normal{ vector [0 0 1,.5 -0.5 0]}"),
    Text<TKelVRMLGeometry>(
        "FaceSetWithANormalAFace",
        [](TKelVRMLGeometry& g) {
          g.SetKind(Kind::IndexedFaceSet);
          g.GetCoordIndex()->Add(0);
          // Held under its own class while it is filled, then moved into the geometry's Normal
          // field, which also takes the bare base class node used further up.
          auto normal = std::make_unique<TVrmlNormal>();
          normal->GetVector()->Add(0, 1, 0);
          g.Normal = std::move(normal);
          g.NormalPerVertex = false;
        },
        "IndexedFaceSet{ coordIndex [0] normal Normal{ vector [0 1 0]} normalPerVertex FALSE}"),
    Text<TVrmlCoordinate>(
        "CoordinateWithEmptyList", [](TVrmlCoordinate& c) { c.GetPoint(); }, "Coordinate{}"),
    Text<TVrmlCoordinate>(
        "CoordinatePoints",
        [](TVrmlCoordinate& c) {
          // Whole numbers get neither a decimal point nor a fraction, and the minus sign stands
          // directly before the digits.
          c.GetPoint()->Add(0, -20, 0);
          c.GetPoint()->Add(0, 20, 0);
        },
        "Coordinate{ point [0 -20 0,0 20 0]}"),
    Text<TVRMLColor>("ColorWithEmptyList", [](TVRMLColor& c) { c.GetColor(); }, "Color{}"),
    Text<TVRMLColor>(
        "ColorList", [](TVRMLColor& c) { c.GetColor()->Add(0, 0.5, 1); },
        "Color{ color [0 .5 1]}"),
    Text<TVrmlText>("TextWithEmptyStringList", [](TVrmlText& t) { t.GetString(); },
                    "Text{ string []}"),
    Text<TVrmlText>("TextWithNewFontStyle", [](TVrmlText& t) { t.GetFontStyle(); },
                    "Text{ fontStyle FontStyle{}}"),
    Text<TVrmlText>("MaxExtentInShortForm", [](TVrmlText& t) { t.MaxExtent = 0.5; },
                    "Text{ maxExtent .5}"),
    Text<TVrmlText>(
        "StringThenFontStyle",
        [](TVrmlText& t) {
          // The font style is made first but written after the strings. Strings in a list touch,
          // without blank or comma, unlike the items of number lists.
          t.GetFontStyle()->Size = 2;
          t.GetString()->Add("Hello");
          t.GetString()->Add("World");
        },
        R"(Text{ string ["Hello""World"] fontStyle FontStyle{ size 2}})"),
    Text<TVrmlText>(
        "EveryTextField",
        [](TVrmlText& t) {
          // Set in reverse to fix the order string, fontStyle, length, maxExtent. The quote and
          // the backslash in the string each get a backslash in front.
          t.MaxExtent = 3;
          t.Length = Floats({1, 2.5});
          t.GetFontStyle();
          t.GetString()->Add(R"(a"b\c)");
        },
        R"(Text{ string ["a\"b\\c"] fontStyle FontStyle{} length [1,2.5] maxExtent 3})"),
    Text<TVRMLFontStyle>("NewFontStyle", [](TVRMLFontStyle&) {}, "FontStyle{}"),
    Text<TVRMLFontStyle>(
        "ItalicThenSize",
        [](TVRMLFontStyle& f) {
          // Style comes before size whichever was set first. PLAIN is the default and is not
          // written.
          f.Size = 64;
          f.Style = TVrmlFontStyleKind::Italic;
        },
        R"(FontStyle{ style "ITALIC" size 64})"),
    Text<TVRMLFontStyle>(
        "Bold", [](TVRMLFontStyle& f) { f.Style = TVrmlFontStyleKind::Bold; },
        R"(FontStyle{ style "BOLD"})"),
    Text<TVRMLFontStyle>(
        "BoldItalic", [](TVRMLFontStyle& f) { f.Style = TVrmlFontStyleKind::BoldItalic; },
        R"(FontStyle{ style "BOLDITALIC"})"),
    Text<TVRMLFontStyle>(
        "JustifyMiddleFirst", [](TVRMLFontStyle& f) { f.MajorJustify = TVrmlJustify::Middle; },
        R"(FontStyle{ justify ["MIDDLE" ""]})"),
    Text<TVRMLFontStyle>(
        "JustifyBeginEnd", [](TVRMLFontStyle& f) { f.MinorJustify = TVrmlJustify::End; },
        R"(FontStyle{ justify ["" "END"]})"),
    Text<TVRMLFontStyle>(
        "JustifyFirstBegin",
        [](TVRMLFontStyle& f) {
          // Both places are always filled once justify is written: in the cases above, the one
          // that was not set appears as an empty string, so the other keeps its position.
          f.MajorJustify = TVrmlJustify::First;
          f.MinorJustify = TVrmlJustify::Begin;
        },
        R"(FontStyle{ justify ["FIRST" "BEGIN"]})"),
    Text<TVRMLFontStyle>(
        "JustifyEndMiddle",
        [](TVRMLFontStyle& f) {
          // The major value comes first and the minor second, separated by a blank, unlike other
          // string lists.
          f.MajorJustify = TVrmlJustify::End;
          f.MinorJustify = TVrmlJustify::Middle;
        },
        R"(FontStyle{ justify ["END" "MIDDLE"]})"),
    Text<TVRMLFontStyle>(
        "FamilySansTypewriter",
        [](TVRMLFontStyle& f) { f.Family = FontFamily::Typewriter | FontFamily::Sans; },
        R"(FontStyle{ family [ "SANS" "TYPEWRITER"]})"),
    Text<TVRMLFontStyle>(
        "FamilySerif", [](TVRMLFontStyle& f) { f.Family = FontFamily::Serif; },
        R"(FontStyle{ family [ "SERIF"]})"),
    Text<TVRMLFontStyle>(
        "DirectionFlagsInOrder",
        [](TVRMLFontStyle& f) {
          // Each flag is written only when FALSE; the order is horizontal, leftToRight,
          // topToBottom, the reverse of the order used here.
          f.TopToBottom = false;
          f.LeftToRight = false;
          f.Horizontal = false;
        },
        "FontStyle{ horizontal FALSE leftToRight FALSE topToBottom FALSE}"),
    Text<TVRMLFontStyle>(
        "SizeAndSpacingInPlainForm",
        [](TVRMLFontStyle& f) {
          // Size and spacing keep their leading zero, while the maxExtent of a text is written as
          // .5.
          f.Spacing = 0.25;
          f.Size = 0.5;
        },
        "FontStyle{ size 0.5 spacing 0.25}"),
    Text<TVRMLFontStyle>(
        "LanguageIsQuoted", [](TVRMLFontStyle& f) { f.Language = "en"; },
        R"(FontStyle{ language "en"})"),
    Text<TVRMLFontStyle>(
        "LanguageIsEscaped", [](TVRMLFontStyle& f) { f.Language = R"(x"\y)"; },
        R"(FontStyle{ language "x\"\\y"})"),
    Text<TVRMLFontStyle>(
        "EveryFontStyleField",
        [](TVRMLFontStyle& f) {
          // Language is set first and written last, which pins the order of the whole node.
          f.Language = "en";
          f.Spacing = 1.5;
          f.Size = 2;
          f.TopToBottom = false;
          f.LeftToRight = false;
          f.Horizontal = false;
          f.Style = TVrmlFontStyleKind::Bold;
          f.MajorJustify = TVrmlJustify::End;
          // Families are flags joined into one value, so the order in which they are combined is
          // lost; the text always lists SANS, SERIF, TYPEWRITER.
          f.Family = FontFamily::Sans | FontFamily::Serif | FontFamily::Typewriter;
        },
        R"(FontStyle{ family [ "SANS" "SERIF" "TYPEWRITER"] justify ["END" ""] style "BOLD")"
        R"( horizontal FALSE leftToRight FALSE topToBottom FALSE size 2 spacing 1.5)"
        R"( language "en"})"),
};
INSTANTIATE_TEST_SUITE_P(CoordColorText, NodeText, testing::ValuesIn(kCoordColorTextCases),
                         CaseName);

// ---------------------------------------------------------------------------
// Group, transform, anchor

const std::vector<TextCase> kGroupingCases = {
    Text<TVrmlGroup>("NewGroup", [](TVrmlGroup&) {}, "Group{children[]}"),
    Text<TVrmlGroup>(
        "GroupBoundingBoxInPlainForm",
        [](TVrmlGroup& g) {
          // A bounding box is held by pointer, and each half is written only if it was given, the
          // center first. Its numbers keep the leading zero.
          g.BBoxSize = std::make_unique<TKelVrmlSFVec3F>(2, 2, 2);
          g.BBoxCenter = std::make_unique<TKelVrmlSFVec3F>(0, 0.5, 0);
        },
        "Group{children[] bboxCenter 0 0.5 0 bboxSize 2 2 2}"),
    Text<TVrmlGroup>(
        "GroupBBoxSizeOnly",
        [](TVrmlGroup& g) { g.BBoxSize = std::make_unique<TKelVrmlSFVec3F>(2, 2, 2); },
        "Group{children[] bboxSize 2 2 2}"),
    Text<TVrmlGroup>(
        "GroupBBoxCenterOnly",
        [](TVrmlGroup& g) { g.BBoxCenter = std::make_unique<TKelVrmlSFVec3F>(0, 0.5, 0); },
        "Group{children[] bboxCenter 0 0.5 0}"),
    Text<TVrmlGroup>(
        "DefGroupWithChildren",
        [](TVrmlGroup& g) {
          // The name stands before the keyword, and two children follow each other without a
          // blank.
          g.DefName = "axis";
          g.AddGroup();
          g.AddShape();
        },
        "DEF axis Group{children[Group{children[]}Shape{}]}"),
    Text<TVrmlTransform>("NewTransform", [](TVrmlTransform&) {}, "Transform{children[]}"),
    Text<TVrmlTransform>("ScaleAlone", [](TVrmlTransform& t) { t.GetScale(); },
                         "Transform{children[] scale 1 1 1}"),
    Text<TVrmlTransform>("RotationAlone", [](TVrmlTransform& t) { t.GetRotation(); },
                         "Transform{children[] rotation 0 0 1 0}"),
    Text<TVrmlTransform>("TranslationAlone", [](TVrmlTransform& t) { t.GetTranslation(); },
                         "Transform{children[] translation 0 0 0}"),
    Text<TVrmlTransform>(
        "TransformHoldingUse",
        [](TVrmlTransform& t) {
          // Raw text takes the place of the whole shape, and no blank follows it because it is the
          // last child.
          t.AddShape()->SetRawText("USE axis");
          // Angles are rounded to two significant digits, so -1.5707963 is written as -1.6.
          t.GetRotation()->SetValue(0, 0, 1, -1.5707963);
        },
        "Transform{children[USE axis] rotation 0 0 1 -1.6}"),
    Text<TVrmlTransform>(
        "TransformTranslationOnly",
        [](TVrmlTransform& t) { t.GetTranslation()->SetValue(0, 20, 0); },
        "Transform{children[] translation 0 20 0}"),
    Text<TVrmlTransform>(
        "RotationPlainVectorShort",
        [](TVrmlTransform& t) {
          // One node shows both forms: translation is short (.5), rotation plain (0.5). The angle
          // is about -0.5236, which two significant digits make -0.52.
          t.GetRotation()->SetValue(0.5, 0, 0.5, -std::numbers::pi / 6);
          t.GetTranslation()->SetValue(0.5, 0, 0);
        },
        "Transform{children[] translation .5 0 0 rotation 0.5 0 0.5 -0.52}"),
    Text<TVrmlTransform>(
        "EveryTransformFieldInOrder",
        [](TVrmlTransform& t) {
          // The order in the text is the two bounding box fields, center, scale, translation,
          // rotation and scaleOrientation.
          t.ScaleOrientation = std::make_unique<TKelVRMLSFRotation>(0, 1, 0, 0.5);
          t.GetRotation()->SetValue(1, 0, 0, 1);
          t.GetTranslation()->SetValue(1, 2, 3);
          t.GetScale()->SetValue(2, 2, 2);
          // Center and BBoxCenter get the same value but are written differently: .5 for the
          // center, 0.5 for the bounding box.
          t.Center = std::make_unique<TKelVrmlSFVec3F>(0.5, 0, 0);
          t.BBoxSize = std::make_unique<TKelVrmlSFVec3F>(4, 4, 4);
          t.BBoxCenter = std::make_unique<TKelVrmlSFVec3F>(0.5, 0, 0);
        },
        "Transform{children[] bboxCenter 0.5 0 0 bboxSize 4 4 4 center .5 0 0 scale 2 2 2 "
        "translation 1 2 3 rotation 1 0 0 1 scaleOrientation 0 1 0 0.5}"),
    Text<TVrmlTransform>(
        "TextAfterShape",
        [](TVrmlTransform& t) {
          // A factory returns the node it added, so the text can be filled in the same statement.
          // A child that is not raw text needs no blank after it.
          t.AddShape();
          t.AddText()->GetString()->Add("x");
        },
        R"(Transform{children[Shape{}Text{ string ["x"]}]})"),
    Text<TVrmlAnchor>(
        "AnchorWithoutUrlWritesNoFields",
        [](TVrmlAnchor& a) {
          // None of these three fields is written as long as no url list exists; only the children
          // would be.
          a.Description = "home";
          a.GetParameter()->Add("target=_top");
          a.BBoxSize = std::make_unique<TKelVrmlSFVec3F>(1, 1, 1);
        },
        "Anchor{children[]}"),
    Text<TVrmlAnchor>(
        "AnchorUrlWithoutStrings", [](TVrmlAnchor& a) { a.GetUrl()->Add(""); },
        "Anchor{children[] url []}"),
    Text<TVrmlAnchor>(
        "EveryAnchorField",
        [](TVrmlAnchor& a) {
          // With a url the other fields appear too, and the url itself comes last. Backslashes and
          // quotes are escaped in the url list as well as in the description.
          a.GetUrl()->Add(R"(http://example.com/a\b)");
          a.Description = R"(say "hi")";
          a.GetParameter()->Add("target=_blank");
          a.BBoxSize = std::make_unique<TKelVrmlSFVec3F>(1, 1, 1);
          a.AddShape();
        },
        R"(Anchor{children[Shape{}] bboxSize 1 1 1 parameter ["target=_blank"])"
        R"( description "say \"hi\"" url ["http://example.com/a\\b"]})"),
    Text<TVrmlBillboard>("NewBillboard", [](TVrmlBillboard&) {}, "Billboard{children[]}"),
    Text<TVrmlBillboard>(
        "BillboardAxisAtItsDefaultIsNotWritten", [](TVrmlBillboard& b) { b.AxisOfRotation.SetValue(0, 1, 0); },
        "Billboard{children[]}"),
    Text<TVrmlBillboard>(
        "BillboardFacingTheViewerFully",
        [](TVrmlBillboard& b) {
          // Three zeros differ from the default axis 0 1 0, so the field has to be written; they
          // are not taken for an unset value.
          b.AxisOfRotation.SetValue(0, 0, 0);
          b.AddShape();
        },
        "Billboard{children[Shape{}] axisOfRotation 0 0 0}"),
    Text<TVrmlBillboard>(
        "BillboardBoundingBoxBeforeItsAxisInShortForm",
        [](TVrmlBillboard& b) {
          // The bounding box keeps its leading zero while the axis after it drops it, and the DEF
          // name stands before the keyword as for other groups.
          b.AxisOfRotation.SetValue(0.5, 0, 0.5);
          b.BBoxSize = std::make_unique<TKelVrmlSFVec3F>(0.5, 2, 2);
          b.DefName = "sign";
        },
        "DEF sign Billboard{children[] bboxSize 0.5 2 2 axisOfRotation .5 0 .5}"),
};
// Groups, transforms, anchors and billboards share this table because each writes its children
// first and its own fields after them.
INSTANTIATE_TEST_SUITE_P(Grouping, NodeText, testing::ValuesIn(kGroupingCases), CaseName);

// ---------------------------------------------------------------------------
// Viewpoint, background

const std::vector<TextCase> kBindableCases = {
    Text<TVrmlViewpoint>("NewViewpoint", [](TVrmlViewpoint&) {}, "Viewpoint{}"),
    Text<TVrmlViewpoint>("PositionAlone", [](TVrmlViewpoint& v) { v.GetPosition(); },
                         "Viewpoint{ position 0 0 10}"),
    Text<TVrmlViewpoint>("OrientationAlone", [](TVrmlViewpoint& v) { v.GetOrientation(); },
                         "Viewpoint{ orientation 0 0 1 0}"),
    Text<TVrmlViewpoint>(
        "FieldOfViewWithinAMillionth", [](TVrmlViewpoint& v) { v.FieldOfView = 0.7853985; },
        "Viewpoint{}"),
    Text<TVrmlViewpoint>(
        "FieldOfViewQuarterPi", [](TVrmlViewpoint& v) { v.FieldOfView = std::numbers::pi / 4; },
        "Viewpoint{}"),
    Text<TVrmlViewpoint>(
        "FieldOfViewRounded", [](TVrmlViewpoint& v) { v.FieldOfView = 0.785; },
        "Viewpoint{ fieldOfView 0.79}"),
    Text<TVrmlViewpoint>(
        "FieldOfViewInPlainForm", [](TVrmlViewpoint& v) { v.FieldOfView = 0.5; },
        "Viewpoint{ fieldOfView 0.5}"),
    Text<TVrmlViewpoint>(
        "ViewpointFromBehind",
        [](TVrmlViewpoint& v) {
          // Jump is written only when FALSE. Pi comes out as 3.1, two significant digits, so the
          // turn is only close to a half turn.
          v.Jump = false;
          v.GetOrientation()->SetValue(0, 1, 0, std::numbers::pi);
          v.GetPosition()->SetValue(0, 0, -50);
        },
        "Viewpoint{ jump FALSE orientation 0 1 0 3.1 position 0 0 -50}"),
    Text<TVrmlViewpoint>(
        "ViewpointWithDescription",
        [](TVrmlViewpoint& v) {
          v.Jump = false;
          v.GetOrientation()->SetValue(0, 1, 0, std::numbers::pi);
          v.GetPosition()->SetValue(0, 0, -50);
          // Set last but written directly after jump, ahead of orientation and position.
          v.Description = "Z1";
        },
        R"(Viewpoint{ jump FALSE description "Z1" orientation 0 1 0 3.1 position 0 0 -50})"),
    Text<TVrmlViewpoint>(
        "EveryViewpointFieldInOrder",
        [](TVrmlViewpoint& v) {
          // Position is set first and written last. It uses the short form and the exponent: 0.5
          // and 150 become .5 and 1.5E2.
          v.GetPosition()->SetValue(0.5, 150, 0);
          v.GetOrientation()->SetValue(1, 0, 0, -0.5);
          v.Description = R"(a "b" \c)";
          // The field is written when it differs from pi/4 by more than about a millionth. In the
          // cases above, 0.7853985 is off by some 0.0000003 and is left out, while 0.785 is off by
          // 0.0004 and comes out as 0.79.
          v.FieldOfView = 1;
          v.Jump = false;
        },
        R"(Viewpoint{ jump FALSE fieldOfView 1 description "a \"b\" \\c")"
        R"( orientation 1 0 0 -0.5 position .5 1.5E2 0})"),
    Text<TVrmlBackground>("NewBackground", [](TVrmlBackground&) {}, "Background{}"),
    Text<TVrmlBackground>(
        "WhiteSky", [](TVrmlBackground& b) { b.GetSkyColor()->Add(1, 1, 1); },
        "Background{ skyColor [1 1 1]}"),
    Text<TVrmlBackground>("EmptyGroundColor", [](TVrmlBackground& b) { b.GetGroundColor(); },
                          "Background{ groundColor []}"),
    Text<TVrmlBackground>(
        "SkyGroundAngleInOrder",
        [](TVrmlBackground& b) {
          // The angle is set first but follows both color lists, and 1.57 is rounded to 1.6.
          b.GetSkyAngle()->Add(1.57);
          b.GetGroundColor()->Add(0.5, 0.5, 0.5);
          b.GetSkyColor()->Add(0, 0, 1);
          b.GetSkyColor()->Add(1, 1, 1);
        },
        "Background{ skyColor [0 0 1,1 1 1] groundColor [.5 .5 .5] skyAngle [1.6]}"),
    Text<TVrmlBackground>(
        "EveryBackgroundFieldInOrder",
        [](TVrmlBackground& b) {
          // The urls are set in exactly the reverse of the order expected: top, bottom, right,
          // left, back, front.
          b.FrontUrl = Strings({"front.png"});
          b.BackUrl = Strings({"back.png"});
          b.LeftUrl = Strings({"left.png"});
          b.RightUrl = Strings({"right.png"});
          b.BottomUrl = Strings({"bottom.png"});
          b.TopUrl = Strings({"top.png", "top2.png"});
          b.GroundAngle = Floats({0.5});
          // Asking for the list creates it, and an empty one is written as "skyAngle []".
          b.GetSkyAngle();
          b.GetGroundColor()->Add(0, 1, 0);
          b.GetSkyColor()->Add(0, 0, 1);
        },
        R"(Background{ skyColor [0 0 1] groundColor [0 1 0] skyAngle [] groundAngle [.5])"
        R"( topUrl ["top.png""top2.png"] bottomUrl ["bottom.png"] rightUrl ["right.png"])"
        R"( leftUrl ["left.png"] backUrl ["back.png"] frontUrl ["front.png"]})"),
};
// The line break cases below reuse viewpoint and background, but with another line break, so they
// form a table of their own.
INSTANTIATE_TEST_SUITE_P(Bindable, NodeText, testing::ValuesIn(kBindableCases), CaseName);

// ---------------------------------------------------------------------------
// Where the line break stands: before every field item and closing brace;
// after the DEF prefix of a leaf node, before it for a grouping node.

const std::vector<TextCase> kLineBreakCases = {
    Text<TVrmlShape>(
        "ShapeSubtree",
        [](TVrmlShape& s) {
          // A leaf's DEF prefix is followed by the break, and each nested node starts with a break
          // of its own. That is why "appearance " ends its line with a blank and the keyword
          // stands on the next.
          s.DefName = "s";
          s.GetAppearance()->GetMaterial()->DiffuseColor.SetValue(1, 0, 0);
          s.GetGeometry()->SetKind(Kind::Sphere);
          s.GetGeometry()->Radius = 2;
        },
        "DEF s \nShape{\n appearance \nAppearance{\n material \nMaterial{\n diffuseColor 1 0 "
        "0\n}\n}\n geometry \nSphere{\n radius 2\n}\n}",
        "\n"),
    Text<TKelVRMLTexture>(
        "Texture",
        [](TKelVRMLTexture& t) {
          // Without a DEF name the text begins with the break. Each field then starts on a new
          // line with one blank, which is the separator seen in the texts without breaks.
          t.Url = "a.png";
          t.RepeatS = false;
          t.RepeatT = false;
        },
        "\nImageTexture{\n url \"a.png\"\n repeatS FALSE\n repeatT FALSE\n}", "\n"),
    Text<TKelVRMLGeometry>(
        "ElevationGridLineIsOneItem",
        [](TKelVRMLGeometry& g) {
          // The two dimensions and the two spacings stay on one line, including the blank at its
          // end; solid and height get lines of their own.
          g.SetKind(Kind::ElevationGrid);
          g.XDimension = 1;
          g.ZDimension = 1;
          g.Solid = false;
          g.GetHeight()->Add(0);
        },
        "\nElevationGrid{\n xDimension 1 zDimension 1 xSpacing 1 zSpacing 1 \n solid "
        "FALSE\n height [0]\n}",
        "\n"),
    Text<TKelVRMLGeometry>(
        "Cone",
        [](TKelVRMLGeometry& g) {
          // Only the two flags differ from the defaults, so there are two field lines and the
          // closing brace.
          g.SetKind(Kind::Cone);
          g.Side = false;
          g.Bottom = false;
        },
        "\nCone{\n side FALSE\n bottom FALSE\n}", "\n"),
    Text<TVrmlText>(
        "TextAndFontStyle",
        [](TVrmlText& t) {
          // The font style is nested between two fields: after its closing brace, maxExtent starts
          // on a new line like any other field.
          t.GetString()->Add("a");
          t.MaxExtent = 2;
          auto* font = t.GetFontStyle();
          font->Family = FontFamily::Sans;
          font->MajorJustify = TVrmlJustify::Middle;
          font->Horizontal = false;
        },
        "\nText{\n string [\"a\"]\n fontStyle \nFontStyle{\n family [ \"SANS\"]\n justify "
        "[\"MIDDLE\" \"\"]\n horizontal FALSE\n}\n maxExtent 2\n}",
        "\n"),
    Text<TVrmlGroup>(
        "DefGroup",
        [](TVrmlGroup& g) {
          // Here the break comes before DEF and none follows the name. The children's opening and
          // closing brackets also get lines, without the blank that leads a field.
          g.DefName = "g";
          g.BBoxSize = std::make_unique<TKelVrmlSFVec3F>(1, 1, 1);
          g.AddShape();
        },
        "\nDEF g Group{\nchildren[\nShape{\n}\n]\n bboxSize 1 1 1\n}", "\n"),
    Text<TVrmlTransform>(
        "Transform",
        [](TVrmlTransform& t) {
          // An empty list of children still takes two lines, and the fields follow it.
          t.GetScale()->SetValue(2, 2, 2);
          t.Center = std::make_unique<TKelVrmlSFVec3F>(1, 1, 1);
        },
        "\nTransform{\nchildren[\n]\n center 1 1 1\n scale 2 2 2\n}", "\n"),
    Text<TVrmlAnchor>(
        "Anchor",
        [](TVrmlAnchor& a) {
          // Description and url are separate items, each behind its own break.
          a.Description = "d";
          a.GetUrl()->Add("u");
        },
        "\nAnchor{\nchildren[\n]\n description \"d\"\n url [\"u\"]\n}", "\n"),
    Text<TVrmlViewpoint>(
        "Viewpoint",
        [](TVrmlViewpoint& v) {
          // Asking for the position is enough to have it written, at its default of 0 0 10.
          v.Jump = false;
          v.GetPosition();
        },
        "\nViewpoint{\n jump FALSE\n position 0 0 10\n}", "\n"),
    Text<TVrmlBackground>(
        "Background", [](TVrmlBackground& b) { b.GetSkyColor()->Add(1, 1, 1); },
        "\nBackground{\n skyColor [1 1 1]\n}", "\n"),
};
INSTANTIATE_TEST_SUITE_P(LineBreak, NodeText, testing::ValuesIn(kLineBreakCases), CaseName);

// ---------------------------------------------------------------------------
// Ownership and placement

struct ChildCase {
  const char* name;
  // A function and not a ready node, because AddChild takes ownership and each use needs a new
  // node.
  std::function<std::unique_ptr<TKelVrmlSFNode>()> make;
};

template <class Node>
ChildCase Child(const char* name) {
  // The lambda returns a pointer to the exact class; std::function converts it to the base class
  // pointer that AddChild takes.
  return {name, [] { return std::make_unique<Node>(); }};
}

TEST(NodeOwnership, AddChildRefusesPartsOfAShapeAndKeepsThemWithTheCaller) {
  const ChildCase refused[] = {
      Child<TVrmlAppearance>("Appearance"),
      Child<TVrmlMaterial>("Material"),
      Child<TKelVRMLTexture>("Texture"),
      Child<TKelVRMLGeometry>("Geometry"),
  };
  for (const ChildCase& c : refused) {
    SCOPED_TRACE(c.name);
    TVrmlGroup group;
    // The group starts with one child, so the count of 1 at the end shows both that nothing was
    // added and that nothing was lost.
    group.AddShape();
    std::unique_ptr<TKelVrmlSFNode> node = c.make();
    // The address is noted before the move; comparing it afterwards proves that the caller still
    // has the same node and not merely some node.
    const TKelVrmlSFNode* before = node.get();
    try {
      group.AddChild(std::move(node));
      // Reached only if nothing was thrown; without it, an AddChild that accepted the node would
      // pass this block unnoticed.
      ADD_FAILURE() << "AddChild accepted it";
    } catch (const EKelVrmlError& e) {
      EXPECT_STREQ(e.what(), "Cannot insert not valid children node into childrens.");
    }
    EXPECT_EQ(node.get(), before);
    EXPECT_EQ(group.ChildCount(), 1);
  }
}

TEST(NodeOwnership, AddChildAcceptsEveryOtherNodeClass) {
  const ChildCase accepted[] = {
      Child<TVrmlShape>("Shape"),         Child<TVrmlCoordinate>("Coordinate"),
      Child<TVRMLColor>("Color"),         Child<TVRMLFontStyle>("FontStyle"),
      Child<TVrmlText>("Text"),           Child<TVrmlGroup>("Group"),
      Child<TVrmlTransform>("Transform"), Child<TVrmlAnchor>("Anchor"),
      Child<TVrmlViewpoint>("Viewpoint"), Child<TVrmlBackground>("Background"),
  };
  // One parent collects all the nodes, so each index returned has to point at the child just added
  // among those already there.
  TVrmlTransform parent;
  for (const ChildCase& c : accepted) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TKelVrmlSFNode> node = c.make();
    const TKelVrmlSFNode* raw = node.get();
    const int index = parent.AddChild(std::move(node));
    // The opposite of a refusal: after success the caller's pointer is empty and the parent owns
    // the node.
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(parent.GetChild(index), raw);
  }
  // One child for each entry of the table, so this number must change when an entry is added.
  EXPECT_EQ(parent.ChildCount(), 10);
}

// Every Get... makes its object once; its Find... companion reads it without
// making it, so reading a scene never changes its text.
TEST(NodeGetters, FindReadsWithoutMakingAndGetMakesOnce) {
  const SettingsGuard settings("");
  // Getters return different types, so the row reduces them to const void*: the test only needs to
  // know whether an object exists and whether it is the same one.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TKelVrmlSFNode>()> make;
    std::function<const void*(TKelVrmlSFNode&)> get;
    std::function<const void*(const TKelVrmlSFNode&)> find;
  };
  // One case per getter pair of a node class.
#define GETTER_CASE(Class, Name)                                                         \
  Case {                                                                                 \
    #Class "::" #Name, [] { return std::make_unique<Class>(); },                         \
        [](TKelVrmlSFNode& n) -> const void* { return static_cast<Class&>(n).Get##Name(); }, \
        [](const TKelVrmlSFNode& n) -> const void* { return static_cast<const Class&>(n).Find##Name(); } \
  }
  // The macro names the class once for make, get and find, which is what makes its static_cast
  // valid: each node is cast to the class it was built as.
  const Case cases[] = {
      GETTER_CASE(TVrmlShape, Appearance),      GETTER_CASE(TVrmlShape, Geometry),
      GETTER_CASE(TVrmlAppearance, Material),   GETTER_CASE(TVrmlAppearance, Texture),
      GETTER_CASE(TKelVRMLGeometry, Color),     GETTER_CASE(TKelVRMLGeometry, Coord),
      GETTER_CASE(TKelVRMLGeometry, CoordIndex), GETTER_CASE(TKelVRMLGeometry, Height),
      GETTER_CASE(TVrmlCoordinate, Point),      GETTER_CASE(TVRMLColor, Color),
      GETTER_CASE(TVrmlText, String),           GETTER_CASE(TVrmlText, FontStyle),
      GETTER_CASE(TVrmlTransform, Rotation),    GETTER_CASE(TVrmlTransform, Scale),
      GETTER_CASE(TVrmlTransform, Translation), GETTER_CASE(TVrmlAnchor, Url),
      GETTER_CASE(TVrmlAnchor, Parameter),      GETTER_CASE(TVrmlViewpoint, Orientation),
      GETTER_CASE(TVrmlViewpoint, Position),    GETTER_CASE(TVrmlBackground, SkyColor),
      GETTER_CASE(TVrmlBackground, GroundColor), GETTER_CASE(TVrmlBackground, SkyAngle),
  };
#undef GETTER_CASE
  for (const Case& c : cases) {
    auto node = c.make();
    // The text is taken before anything is asked for. After find it must be unchanged, which shows
    // that reading did not create the field.
    const std::string before = node->GetText();
    EXPECT_EQ(c.find(*node), nullptr) << c.name;
    EXPECT_EQ(node->GetText(), before) << c.name;
    const void* made = c.get(*node);
    // Stops here on null, because the comparisons below would otherwise also pass for a getter
    // that returned null each time.
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_EQ(c.get(*node), made) << c.name;
    EXPECT_EQ(c.find(*node), made) << c.name;
  }
  // The box's size exists from the start: SetKind gives it 2 2 2.
  TKelVRMLGeometry box;
  // Size cannot be a row of the table, since there find has to return null on a new node.
  EXPECT_EQ(box.FindSize(), box.GetSize());
}

// What is set through the first pointer is what gets written, and a scene
// held by const& is read and written whole.
// Each Set... puts a node made by the caller in its field and hands back the
// one that was there; nullptr empties the field, so that Get makes a new one.
TEST(NodeGetters, SetPutsTheCallersNodeInAndHandsTheOldOneBack) {
  const SettingsGuard settings("");
  // Takes the three methods as member pointers, so one body serves each field. The node class is
  // derived from what the getter returns.
  const auto swaps = [](auto& owner, auto get, auto find, auto set) {
    using Node = std::remove_pointer_t<decltype((owner.*get)())>;
    Node* first = (owner.*get)();
    auto replacement = std::make_unique<Node>();
    // The address is kept because the pointer itself is moved away in the next step.
    Node* second = replacement.get();
    std::unique_ptr<Node> old = (owner.*set)(std::move(replacement));
    EXPECT_EQ(old.get(), first);
    EXPECT_EQ((owner.*find)(), second);
    EXPECT_EQ((owner.*get)(), second);
    // Emptying the field hands the second node back; it is destroyed at the end of this statement,
    // after its address was compared.
    EXPECT_EQ((owner.*set)(nullptr).get(), second);
    EXPECT_EQ((owner.*find)(), nullptr);
  };
  TVrmlShape shape;
  swaps(shape, &TVrmlShape::GetAppearance, &TVrmlShape::FindAppearance, &TVrmlShape::SetAppearance);
  // The shape is reused, since each run of swaps leaves the field it worked on empty.
  swaps(shape, &TVrmlShape::GetGeometry, &TVrmlShape::FindGeometry, &TVrmlShape::SetGeometry);
  TVrmlAppearance appearance;
  swaps(appearance, &TVrmlAppearance::GetMaterial, &TVrmlAppearance::FindMaterial, &TVrmlAppearance::SetMaterial);
  swaps(appearance, &TVrmlAppearance::GetTexture, &TVrmlAppearance::FindTexture, &TVrmlAppearance::SetTexture);
  TKelVRMLGeometry geometry;
  swaps(geometry, &TKelVRMLGeometry::GetColor, &TKelVRMLGeometry::FindColor, &TKelVRMLGeometry::SetColor);
  swaps(geometry, &TKelVRMLGeometry::GetCoord, &TKelVRMLGeometry::FindCoord, &TKelVRMLGeometry::SetCoord);
  swaps(geometry, &TKelVRMLGeometry::GetTextFields, &TKelVRMLGeometry::FindTextFields,
        &TKelVRMLGeometry::SetTextFields);
  TVrmlText text;
  swaps(text, &TVrmlText::GetFontStyle, &TVrmlText::FindFontStyle, &TVrmlText::SetFontStyle);

  auto sphere = std::make_unique<TKelVRMLGeometry>();
  sphere->SetKind(Kind::Sphere);
  // The field was emptied by swaps, so this sets it without a predecessor; the node keeps the kind
  // it was given outside the shape.
  shape.SetGeometry(std::move(sphere));
  EXPECT_EQ(shape.GetText(), "Shape{ geometry Sphere{}}");
}

TEST(NodeGetters, ConstSceneIsReadAndWritten) {
  const SettingsGuard settings("");
  TVrmlTransform transform;
  transform.GetRotation()->SetValue(0, 1, 0, 2);
  // Only Y is changed; the getter has just made the vector with zeros, so the text has 0 4 0.
  transform.GetTranslation()->Y = 4;
  transform.AddShape()->GetAppearance();
  // Through this reference only const methods can be called, so the lines below would not compile
  // if finding or writing needed a changeable node.
  const TVrmlTransform& scene = transform;
  EXPECT_EQ(scene.FindTranslation()->Y, 4);
  EXPECT_EQ(scene.FindScale(), nullptr);
  // Children are handed out as their base class, so the cast is needed to reach the shape's own
  // fields, and it gives null for another class.
  const auto* shape = dynamic_cast<const TVrmlShape*>(scene.GetChild(0));
  ASSERT_NE(shape, nullptr);
  EXPECT_NE(shape->FindAppearance(), nullptr);
  EXPECT_EQ(shape->FindGeometry(), nullptr);
  EXPECT_EQ(shape->FindAppearance()->FindMaterial(), nullptr);
  // Scale was looked for but not made, so it must be missing here, as must the shape's geometry
  // and material.
  EXPECT_EQ(scene.GetText(),
            "Transform{children[Shape{ appearance Appearance{}}] translation 0 4 0 rotation 0 1 0 2}");
}

// SetKind keeps what it does not set: a sphere made from a cone still holds
// the cone's height and side.
TEST(NodeGetters, KindChangeKeepsFieldsItDoesNotSet) {
  TKelVRMLGeometry geometry;
  geometry.SetKind(Kind::Cone);
  geometry.SetKind(Kind::Sphere);
  EXPECT_EQ(geometry.Kind(), Kind::Sphere);
  // The keyword has to follow the kind, since it is what the node's text begins with.
  EXPECT_EQ(geometry.NodeType, "Sphere");
  // The cone's height of 2 is still there although a sphere neither has nor writes one; a later
  // change of kind may therefore start from such values.
  EXPECT_EQ(geometry.Height, 2);
  EXPECT_TRUE(geometry.Side);
  EXPECT_TRUE(geometry.Bottom);
  EXPECT_FALSE(geometry.Top);
}

// Each child factory appends after the children already there and returns
// the node it appended.
TEST(NodeFactories, AppendTheNewNodeAsTheLastChild) {
  const SettingsGuard settings("");
  TVrmlAnchor anchor;
  // The argument, and with it the factory call, is evaluated before the body runs, so ChildCount
  // already includes the new node.
  auto isLast = [&](const TKelVrmlSFNode* node) {
    return anchor.GetChild(anchor.ChildCount() - 1) == node;
  };
  EXPECT_TRUE(isLast(anchor.AddShape()));
  EXPECT_TRUE(isLast(anchor.AddGroup()));
  EXPECT_TRUE(isLast(anchor.AddText()));
  EXPECT_TRUE(isLast(anchor.AddTransform()));
  TVrmlViewpoint* viewpoint = anchor.AddViewpoint();
  EXPECT_TRUE(isLast(viewpoint));
  // The returned pointer is the node inside the anchor, so a change made after adding it appears
  // in the anchor's text.
  viewpoint->Jump = false;
  EXPECT_TRUE(isLast(anchor.AddBillboard()));
  // The whole text confirms the order of all six children, where the checks above each saw only
  // the last one.
  EXPECT_EQ(anchor.GetText(),
            "Anchor{children[Shape{}Group{children[]}Text{}Transform{children[]}"
            "Viewpoint{ jump FALSE}Billboard{children[]}]}");
}

TEST(NodeFactories, DocumentRootFactoriesAppendInOrder) {
  const SettingsGuard settings("");
  TKelVRMLFile document;
  // The document keeps its roots in a list of its own, read through GetNode and NodeCount instead
  // of the child methods of a group.
  auto isLast = [&](const TKelVrmlSFNode* node) {
    return document.GetNode(document.NodeCount() - 1) == node;
  };
  EXPECT_TRUE(isLast(document.AddShape()));
  EXPECT_TRUE(isLast(document.AddGroup()));
  TVrmlTransform* transform = document.AddTransform();
  EXPECT_TRUE(isLast(transform));
  EXPECT_TRUE(isLast(document.AddAnchor()));
  EXPECT_TRUE(isLast(document.AddViewpoint()));
  TVrmlBackground* background = document.AddBackground();
  EXPECT_TRUE(isLast(background));
  TVrmlBillboard* billboard = document.AddBillboard();
  EXPECT_TRUE(isLast(billboard));
  // The earlier pointers are used after more nodes were added: growing the list must not move the
  // nodes themselves.
  transform->AddViewpoint()->GetPosition();
  background->GetSkyColor()->Add(1, 1, 1);
  billboard->AxisOfRotation.SetValue(0, 0, 0);
  // The document adds a header line and ends each root node with a carriage return and line feed.
  // These are there although the line break setting is empty, so they do not come from it.
  EXPECT_EQ(document.GetText(),
            "#VRML V2.0 utf8\r\n"
            "Shape{}\r\n"
            "Group{children[]}\r\n"
            "Transform{children[Viewpoint{ position 0 0 10}]}\r\n"
            "Anchor{children[]}\r\n"
            "Viewpoint{}\r\n"
            "Background{ skyColor [1 1 1]}\r\n"
            "Billboard{children[] axisOfRotation 0 0 0}\r\n");
}

}  // namespace
}  // namespace KelVrmlA
