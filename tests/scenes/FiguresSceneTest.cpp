// The geometrical figures scene: fixed structure, random values in their
// ranges, new values on every build.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "SceneText.h"

namespace {

using namespace scene_test;
using namespace KelVrmlA;

constexpr int kTreeCopies = 41, kSnowmanCopies = 11;
constexpr int kFirstTreeCopy = 4, kFirstSnowmanCopy = kFirstTreeCopy + kTreeCopies;
constexpr int kDome = kFirstSnowmanCopy + kSnowmanCopies;

// A value drawn as R(steps) / 100 + from: hundredths from `from` on.
void ExpectHundredths(double value, double from, int steps, const char* what) {
  // Undoes the formula to recover the drawn step: 0.83 from 0.7 gives 13. The range checks use the
  // rounded step because 0.7 itself may come back as a hair below 0. The upper end is excluded, so
  // 50 steps from 0.7 reach 1.19.
  const double hundredths = (value - from) * 100;
  EXPECT_NEAR(hundredths, std::round(hundredths), 1e-6) << what << " " << value;
  EXPECT_GE(std::round(hundredths), 0) << what << " " << value;
  EXPECT_LT(std::round(hundredths), steps) << what << " " << value;
}

TEST(GeometricalFigures, RootNodesAndTheirTexts) {
  TKelVRMLFile file;
  KelScenes::BuildGeometricalFigures(file);
  // Asserted rather than expected, since the lines and nodes below are reached by fixed index.
  ASSERT_EQ(file.NodeCount(), 58);
  const std::string text = file.GetText();
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 59u);

  EXPECT_EQ(lines[1],
            R"(Viewpoint{ jump FALSE description "Z" orientation 0 0 0 0 position 0 0 70})");
  // Two sky colors and two angles, no check of one against the other.
  EXPECT_EQ(lines[2],
            "Background{ skyColor [.2 .2 1,.8 .8 1] groundColor [.99 .99 1,.95 .95 1] "
            "skyAngle [1.6,2.1]}");
  EXPECT_EQ(lines[3],
            "DEF tree Group{children[Shape{ appearance DEF green Appearance{ material Material{ "
            "diffuseColor 0 .5 0 emissiveColor 0 .7 0}} geometry Cone{ bottomRadius 3 height 6}}"
            "Transform{children[Shape{ appearance USE green geometry Cone{ bottomRadius 2 "
            "height 4}}] translation 0 3 0}Transform{children[Shape{ appearance USE green "
            "geometry Cone{ bottomRadius 1.5 height 3}}] translation 0 5 0}Transform{children["
            "Shape{ appearance Appearance{ material Material{ diffuseColor .3 .3 0 emissiveColor "
            ".4 .4 0}} geometry Cylinder{ radius 0.5}}] translation 0 -3 0}]}");
  EXPECT_EQ(lines[4],
            "DEF snowman Group{children[Transform{children[Shape{ appearance DEF blue Appearance{ "
            "material Material{ diffuseColor .3 .3 .5 emissiveColor .3 .3 .7}} geometry Sphere{ "
            "radius 2}}] translation 10 -2 0}Transform{children[Shape{ appearance USE blue "
            "geometry Sphere{ radius 1.5}}] translation 10 1 0}Transform{children[Shape{ "
            "appearance USE blue geometry Sphere{}}] translation 10 3 0}]}");

  // The drawn numbers match as \S+, while the 0 in the middle of the translation is literal:
  // copies are not moved up or down.
  const std::regex treeCopy(R"(Transform\{children\[USE tree\] scale \S+ \S+ \S+ translation \S+ 0 \S+\})");
  const std::regex snowmanCopy(
      R"(Transform\{children\[USE snowman\] scale \S+ \S+ \S+ translation \S+ 0 \S+\})");
  for (int n = kFirstTreeCopy; n < kFirstSnowmanCopy; ++n)
    EXPECT_TRUE(std::regex_match(lines[n + 1], treeCopy)) << lines[n + 1];
  for (int n = kFirstSnowmanCopy; n < kDome; ++n)
    EXPECT_TRUE(std::regex_match(lines[n + 1], snowmanCopy)) << lines[n + 1];

  // The dome has no appearance: its text holds the geometry only.
  const std::string& dome = lines[kDome + 1];
  EXPECT_TRUE(dome.starts_with("Shape{ geometry PointSet{ color Color{ color ["));
  EXPECT_NE(dome.find("]} coord Coordinate{ point ["), std::string::npos);
  EXPECT_TRUE(dome.ends_with("]}}}"));
  // Colors and points pair up by position, so both lists need the same length.
  EXPECT_EQ(ListAfter(dome, "color [").size(), 1001u);
  EXPECT_EQ(ListAfter(dome, "point [").size(), 1001u);

  // The Text node stands beside the shape that carries no geometry.
  EXPECT_EQ(lines[58],
            "Transform{children[Shape{ appearance Appearance{ material Material{ diffuseColor .3 "
            ".3 .9 emissiveColor .3 .3 .9}}}Text{ string [\"Happy New Year!\"] fontStyle "
            "FontStyle{ style \"ITALIC\" size 64}}] translation -2E2 0 -2.5E2}");

  // The four names are tree, green, snowman and blue. Green and blue are each defined on the first
  // of three shapes and used by the other two, inside definitions written once, so the number of
  // copies does not raise their counts.
  EXPECT_EQ(CountOf(text, "DEF "), 4);
  EXPECT_EQ(CountOf(text, "USE tree"), kTreeCopies);
  EXPECT_EQ(CountOf(text, "USE snowman"), kSnowmanCopies);
  EXPECT_EQ(CountOf(text, "USE green"), 2);
  EXPECT_EQ(CountOf(text, "USE blue"), 2);
}

TEST(GeometricalFigures, DrawnValuesStayInTheirRanges) {
  TKelVRMLFile file;
  KelScenes::BuildGeometricalFigures(file);
  ASSERT_EQ(file.NodeCount(), 58);

  // One width range serves both X and Z, and Y has its own. A failed ASSERT leaves just this
  // lambda, so the remaining copies are still checked.
  auto expectCopy = [&](int n, int widthSteps, double widthFrom, int heightSteps,
                        double heightFrom) {
    auto* copy = dynamic_cast<TVrmlTransform*>(file.GetNode(n));
    ASSERT_NE(copy, nullptr) << n;
    const TKelVrmlSFVec3F* at = copy->GetTranslation();
    // Whole units from -25 to 24 on the ground.
    for (double along : {at->X, at->Z}) {
      EXPECT_EQ(along, std::round(along));
      EXPECT_GE(along, -25);
      EXPECT_LE(along, 24);
    }
    EXPECT_EQ(at->Y, 0);
    const TKelVrmlSFVec3F* scale = copy->GetScale();
    ExpectHundredths(scale->X, widthFrom, widthSteps, "scale X");
    ExpectHundredths(scale->Y, heightFrom, heightSteps, "scale Y");
    ExpectHundredths(scale->Z, widthFrom, widthSteps, "scale Z");
  };
  // Trees: 0.70 to 1.19 across, 0.50 to 1.69 up; snowmen 0.80 to 0.99 and 0.50 to 0.99.
  for (int n = kFirstTreeCopy; n < kFirstSnowmanCopy; ++n) expectCopy(n, 50, 0.7, 120, 0.5);
  for (int n = kFirstSnowmanCopy; n < kDome; ++n) expectCopy(n, 20, 0.8, 50, 0.5);

  auto* dome = dynamic_cast<TVrmlShape*>(file.GetNode(kDome));
  ASSERT_NE(dome, nullptr);
  TKelVRMLGeometry* points = dome->GetGeometry();
  ASSERT_EQ(points->Kind(), TVrmlGeometryKind::PointSet);
  TKelVrmlMFVec3F* at = points->GetCoord()->GetPoint();
  TKelVRMLMFColor* colors = points->GetColor()->GetColor();
  ASSERT_EQ(at->Count(), 1001);
  ASSERT_EQ(colors->Count(), 1001);
  std::set<int> quadrants;
  std::set<long> shades;
  for (int k = 0; k < 1001; ++k) {
    // The upper half of the sphere of radius 100 about the origin.
    const TKelVrmlSFVec3F* p = at->GetItem(k);
    // So tight a tolerance works because the coordinates come from the nodes; the written text
    // keeps two digits.
    EXPECT_NEAR(std::sqrt(p->X * p->X + p->Y * p->Y + p->Z * p->Z), 100, 1e-9);
    EXPECT_GT(p->Y, 0);
    // Numbers the quadrants 0 to 3 by the signs of X and Z: X = -3 with Z = 5 gives 1, both
    // negative give 3.
    quadrants.insert((p->X < 0 ? 1 : 0) + (p->Z < 0 ? 2 : 0));
    const TKelVRMLSFColor* c = colors->GetItem(k);
    for (double component : {c->Red(), c->Green(), c->Blue()}) {
      ExpectHundredths(component, 0.7, 30, "dome color");
      shades.insert(std::lround((component - 0.7) * 100));
    }
  }
  // The points go all around the Y axis, and all 30 shades show up.
  EXPECT_EQ(quadrants.size(), 4u);
  // 1001 points with three components each give 3003 values, about 100 per shade if drawn evenly,
  // so a missing shade points to a narrowed range rather than to chance.
  EXPECT_EQ(shades.size(), 30u);
}

// Each build draws anew: the texts differ, but only in their numbers.
TEST(GeometricalFigures, EveryBuildDrawsNewValues) {
  TKelVRMLFile file;
  KelScenes::BuildGeometricalFigures(file);
  const std::string first = file.GetText();
  // Building into the same document has to replace its content; appended nodes would break the
  // comparison of shapes and line counts below.
  KelScenes::BuildGeometricalFigures(file);
  const std::string second = file.GetText();
  EXPECT_NE(first, second);

  // Covers the forms the writer uses, such as .83, -12 and -2.5E2. With each number replaced by #,
  // two builds must give identical text.
  const std::regex number(R"(-?\d*\.?\d+(E-?\d+)?)");
  EXPECT_EQ(std::regex_replace(first, number, "#"), std::regex_replace(second, number, "#"));
  const auto a = Lines(first), b = Lines(second);
  ASSERT_EQ(a.size(), b.size());
  for (int line : {0, 1, 2, 3, 4, 58}) EXPECT_EQ(a[line], b[line]) << line;
}

}  // namespace
