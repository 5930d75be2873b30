// Geometrical figures: a winter greeting made of cones, a cylinder and
// spheres. A tree and a snowman are defined once and placed again at random,
// a dome of pale points stands for falling snow, and a text wishes a happy
// new year. Every build draws new placements.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

#include "SceneBuilders.h"
#include "SceneParts.h"

namespace KelScenes {

using namespace KelVrmlA;

namespace {

class Draws {
 public:
  // Seeded from the clock on every build, so no two builds look alike.
  Draws()
      : engine_(static_cast<std::uint32_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

  // R(n): an integer from 0 to n - 1.
  int R(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

  // U: a real in [0, 1) on the 53-bit grid. Built by hand because
  // std::generate_canonical may return 1.0 with some standard libraries.
  double U() {
    const auto high = static_cast<std::uint32_t>(engine_() >> 5);  // 27 bits
    const auto low = static_cast<std::uint32_t>(engine_() >> 6);   // 26 bits
    return (high * 67108864.0 + low) / 9007199254740992.0;
  }

 private:
  std::mt19937 engine_;
};

void AddTree(TKelVRMLFile& file) {
  TVrmlGroup* tree = file.AddGroup();
  tree->DefName = "tree";

  TVrmlShape* bottom = tree->AddShape();
  TVrmlAppearance* green = bottom->GetAppearance();
  green->DefName = "green";
  green->GetMaterial()->DiffuseColor.SetValue(0, 0.5, 0);
  green->GetMaterial()->EmissiveColor.SetValue(0, 0.7, 0);
  bottom->GetGeometry()->SetKind(TVrmlGeometryKind::Cone);
  bottom->GetGeometry()->Radius = 3;
  bottom->GetGeometry()->Height = 6;

  struct Tier {
    double y, radius, height;
  };
  for (const Tier tier : {Tier{3, 2, 4}, Tier{5, 1.5, 3}}) {
    TVrmlTransform* lift = tree->AddTransform();
    lift->GetTranslation()->SetValue(0, tier.y, 0);
    TVrmlShape* cone = lift->AddShape();
    cone->GetAppearance()->SetRawText("USE green");
    cone->GetGeometry()->SetKind(TVrmlGeometryKind::Cone);
    cone->GetGeometry()->Radius = tier.radius;
    cone->GetGeometry()->Height = tier.height;
  }

  TVrmlTransform* down = tree->AddTransform();
  down->GetTranslation()->SetValue(0, -3, 0);
  TVrmlShape* trunk = down->AddShape();
  trunk->GetAppearance()->GetMaterial()->DiffuseColor.SetValue(0.3, 0.3, 0);
  trunk->GetAppearance()->GetMaterial()->EmissiveColor.SetValue(0.4, 0.4, 0);
  trunk->GetGeometry()->SetKind(TVrmlGeometryKind::Cylinder);
  trunk->GetGeometry()->Radius = 0.5;
  trunk->GetGeometry()->Height = 2;
}

// Three spheres 10 units along X from the group's origin, beside the tree.
void AddSnowman(TKelVRMLFile& file) {
  TVrmlGroup* snowman = file.AddGroup();
  snowman->DefName = "snowman";
  auto addBall = [snowman](double y) {
    TVrmlTransform* place = snowman->AddTransform();
    place->GetTranslation()->SetValue(10, y, 0);
    return place->AddShape();
  };
  auto makeSphere = [](TVrmlShape* ball, double radius) {
    ball->GetGeometry()->SetKind(TVrmlGeometryKind::Sphere);
    ball->GetGeometry()->Radius = radius;
  };

  TVrmlShape* bottom = addBall(-2);
  TVrmlAppearance* blue = bottom->GetAppearance();
  blue->DefName = "blue";
  blue->GetMaterial()->DiffuseColor.SetValue(0.3, 0.3, 0.5);
  blue->GetMaterial()->EmissiveColor.SetValue(0.3, 0.3, 0.7);
  makeSphere(bottom, 2);

  TVrmlShape* middle = addBall(1);
  middle->GetAppearance()->SetRawText("USE blue");
  makeSphere(middle, 1.5);

  TVrmlShape* head = addBall(3);
  head->GetAppearance()->SetRawText("USE blue");
  makeSphere(head, 1);
}

struct ScaleRange {
  int widthSteps, heightSteps;  // drawn in hundredths
  double widthFrom, heightFrom;
};

// A copy of a defined group at a random place in -25..24 on X and Z, scaled
// at random. Each draw is taken in its own statement to keep their order.
void AddCopy(TKelVRMLFile& file, Draws& draws, const char* use, ScaleRange range) {
  TVrmlTransform* copy = file.AddTransform();
  const int x = draws.R(50) - 25;
  const int z = draws.R(50) - 25;
  copy->GetTranslation()->SetValue(x, 0, z);
  const double sx = draws.R(range.widthSteps) / 100.0 + range.widthFrom;
  const double sy = draws.R(range.heightSteps) / 100.0 + range.heightFrom;
  const double sz = draws.R(range.widthSteps) / 100.0 + range.widthFrom;
  copy->GetScale()->SetValue(sx, sy, sz);
  copy->AddGroup()->SetRawText(use);
}

// 1001 points on the upper half of a sphere of radius 100, in pale colors.
void AddSnowDome(TKelVRMLFile& file, Draws& draws) {
  TKelVRMLGeometry* points = file.AddShape()->GetGeometry();
  points->SetKind(TVrmlGeometryKind::PointSet);
  for (int i = 0; i < 1001; ++i) {
    const double a = draws.U() * Pi * 2;
    const double b = draws.U() * Pi / 2;
    points->GetCoord()->GetPoint()->Add(100 * std::sin(a) * std::sin(b), 100 * std::cos(b),
                                        100 * std::cos(a) * std::sin(b));
    const double red = draws.R(30) / 100.0 + 0.7;
    const double green = draws.R(30) / 100.0 + 0.7;
    const double blue = draws.R(30) / 100.0 + 0.7;
    points->GetColor()->GetColor()->Add(red, green, blue);
  }
}

// The Text node sits beside the shape, not in it: the shape's material is
// there for viewers that color such text with it.
void AddGreeting(TKelVRMLFile& file) {
  TVrmlTransform* greeting = file.AddTransform();
  greeting->GetTranslation()->SetValue(-200, 0, -250);
  TVrmlShape* paint = greeting->AddShape();
  paint->GetAppearance()->GetMaterial()->DiffuseColor.SetValue(0.3, 0.3, 0.9);
  paint->GetAppearance()->GetMaterial()->EmissiveColor.SetValue(0.3, 0.3, 0.9);
  TVrmlText* text = greeting->AddText();
  text->GetString()->Add("Happy New Year!");
  text->GetFontStyle()->Style = TVrmlFontStyleKind::Italic;
  text->GetFontStyle()->Size = 64;
}

}  // namespace

void BuildGeometricalFigures(TKelVRMLFile& file) {
  file.Clear();

  SetViewpoint(file.AddViewpoint(), {0, 0, 70}, {0, 0, 0, 0}, "Z");

  // Blue overhead fading to pale at the horizon; snowy ground.
  TVrmlBackground* sky = file.AddBackground();
  sky->GetSkyColor()->Add(0.2, 0.2, 1);
  sky->GetSkyColor()->Add(0.8, 0.8, 1);
  sky->GetSkyAngle()->Add(HalfPi);
  sky->GetSkyAngle()->Add(2.14);
  sky->GetGroundColor()->Add(0.99, 0.99, 1);
  sky->GetGroundColor()->Add(0.95, 0.95, 1);

  AddTree(file);
  AddSnowman(file);

  Draws draws;
  for (int i = 0; i < 41; ++i) AddCopy(file, draws, "USE tree", {50, 120, 0.7, 0.5});
  for (int i = 0; i < 11; ++i) AddCopy(file, draws, "USE snowman", {20, 50, 0.8, 0.5});
  AddSnowDome(file, draws);

  AddGreeting(file);
}

}  // namespace KelScenes
