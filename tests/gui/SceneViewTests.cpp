// The 3D view drawing with OpenGL: Mesa on an Xvfb display of the test's
// own. Every example and sample is drawn and compared with its stored
// reference picture; the background, the viewpoints, moving the camera and
// a large scene read in slices.
//
// KEL_WRITE_VIEW_REFERENCE=1 writes the pictures as the new references
// (look at them before committing).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ExampleTable.h"
#include "GuiTestSupport.h"
#include "KelVrmlA/KelVrmlA.h"
#include "f_Main/SceneView.h"

using namespace guitest;

namespace {

const std::string ReferenceFolder = KEL_VIEW_REFERENCE_DIR "/";

std::unique_ptr<XvfbServer>& Server()
{
  static std::unique_ptr<XvfbServer> server;
  return server;
}

std::unique_ptr<ScratchFolder>& Output()
{
  static std::unique_ptr<ScratchFolder> output;
  return output;
}

// What the window shows for the entry: an example's built text, or the
// sample's file as the build wrote it.
std::string SceneText(int id)
{
  const KelScenes::TExample* example = KelScenes::FindExample(id);
  if (example->IsSample()) return ReadFile(ProgramFolder() + "vrml" + std::to_string(id) + ".wrl");
  KelVrmlA::VrmlLineBreak.clear();
  KelVrmlA::TKelVRMLFile file;
  example->Build(file);
  return file.GetText();
}

int Distance(QRgb a, QRgb b)
{
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The share of the area's pixels within tolerance of the colour.
double ShareOf(const QImage& picture, QRgb color, const QRectF& area, int tolerance = 40)
{
  const QRect pixels(static_cast<int>(area.x() * picture.width()), static_cast<int>(area.y() * picture.height()),
                     static_cast<int>(area.width() * picture.width()), static_cast<int>(area.height() * picture.height()));
  int near = 0, all = 0;
  for (int y = pixels.top(); y <= pixels.bottom(); ++y)
    for (int x = pixels.left(); x <= pixels.right(); ++x, ++all)
      if (Distance(picture.pixel(x, y), color) <= tolerance) ++near;
  return all ? static_cast<double>(near) / all : 0;
}

// "" when the picture matches the reference: at most 2 % of its pixels
// differ by more than 64 in a channel. Otherwise says how much, and where.
std::string CompareWithReference(const QImage& picture, const std::string& name)
{
  const std::string reference = ReferenceFolder + name + ".png";
  const std::string actual = Output()->Path() + name + ".png";
  picture.save(QString::fromStdString(actual));
  if (std::getenv("KEL_WRITE_VIEW_REFERENCE")) picture.save(QString::fromStdString(reference));
  const QImage expected(QString::fromStdString(reference));
  if (expected.isNull()) return "no reference picture " + reference + "; the picture is " + actual;
  if (expected.size() != picture.size())
    return "the picture is " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
           ", the reference " + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
  int differing = 0;
  int quarters[4] = {};
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (Distance(picture.pixel(x, y), expected.pixel(x, y)) > 64) {
        ++differing;
        ++quarters[(y * 2 / picture.height()) * 2 + x * 2 / picture.width()];
      }
  const double share = 100.0 * differing / (picture.width() * picture.height());
  if (share <= 2) return {};
  const char* names[] = {"top left", "top right", "bottom left", "bottom right"};
  const int most = static_cast<int>(std::max_element(quarters, quarters + 4) - quarters);
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %%", share);
  return std::string(text) + " of the pixels differ from " + reference + " (2 % allowed), most in the " + names[most] +
         " quarter; the picture is " + actual;
}

class SceneViewTest : public testing::Test {
 protected:
  void SetUp() override
  {
    view.resize(400, 330);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_FALSE(view.OpenGLFailed()) << view.Note().toStdString();
  }

  QImage Draw(const std::string& text)
  {
    view.ShowScene(text, ProgramFolder());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !view.Reading(); }, 20000));
    return view.Picture();
  }

  TSceneView view;
};

TEST_F(SceneViewTest, DrawsEveryExampleAndSampleAsItsReference)
{
  struct Case {
    int Id;
    QRgb Sky;         // at the top corners
    QRgb Feature;     // the scene's own colour
    QRectF Where;     // where the view shows it, as fractions of the picture
    double AtLeast;   // of that area's pixels
  };
  const QRgb white = qRgb(255, 255, 255);
  const Case cases[] = {
      {2, white, qRgb(255, 0, 0), {0.3, 0.3, 0.4, 0.4}, 0.01},      // the red curve
      {12, white, qRgb(40, 40, 220), {0.2, 0.4, 0.6, 0.4}, 0.003},  // the blue end of the lines
      // Trees at random places under a sky that brightens towards the horizon.
      {22, qRgb(164, 164, 255), qRgb(0, 255, 0), {0, 0.3, 1, 0.4}, 0.05},
      {32, white, qRgb(40, 40, 220), {0.2, 0.4, 0.6, 0.4}, 0.003},
      {42, white, qRgb(40, 40, 220), {0.4, 0.5, 0.3, 0.3}, 0.05},
      {101, white, qRgb(255, 0, 0), {0.2, 0.2, 0.6, 0.6}, 0.003},
      {102, white, qRgb(40, 40, 220), {0.2, 0.2, 0.6, 0.6}, 0.003},
      {103, white, qRgb(40, 40, 220), {0.2, 0.2, 0.6, 0.6}, 0.003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    const QImage picture = Draw(SceneText(c.Id));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(view.Note(), "");
    EXPECT_GT(view.NodeCount(), 5);
    EXPECT_LT(ShareOf(picture, white, {0, 0, 1, 1}, 8), 0.995) << "the picture is blank";
    for (const QRectF corner : {QRectF(0, 0, 0.05, 0.05), QRectF(0.95, 0, 0.05, 0.05)})
      EXPECT_GT(ShareOf(picture, c.Sky, corner, 24), 0.9) << "not the sky's colour at a top corner";
    EXPECT_GE(ShareOf(picture, c.Feature, c.Where), c.AtLeast) << "the scene's colour is missing in the middle";
    // The figures stand at new random places each time the scene is built.
    if (c.Id != 22) {
      EXPECT_EQ(CompareWithReference(picture, "view" + std::to_string(c.Id)), "");
    }
  }
}

// The share of pixels that differ by more than 64 in a channel.
double Differing(const QImage& a, const QImage& b)
{
  if (a.size() != b.size()) return 1;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (Distance(a.pixel(x, y), b.pixel(x, y)) > 64) ++differing;
  return static_cast<double>(differing) / (a.width() * a.height());
}

TEST_F(SceneViewTest, DrawsTheBackgroundItselfFromTheSkyAndGroundColours)
{
  // Looking straight ahead: the sky turns from blue at the zenith to red at
  // the horizon, and below the horizon is the green ground.
  const QImage picture = Draw(
      "#VRML V2.0 utf8\n"
      "Viewpoint { position 0 0 10 }\n"
      "Background { skyColor [0 0 1, 1 0 0] skyAngle [1.5708] groundColor [0 1 0, 0 1 0] groundAngle [1.5] }\n"
      "Shape { geometry Box { size .01 .01 .01 } }\n");
  ASSERT_FALSE(picture.isNull());
  const QRgb top = picture.pixel(picture.width() / 2, 0);
  const QRgb aboveHorizon = picture.pixel(picture.width() / 2, picture.height() / 2 - 4);
  EXPECT_GT(qBlue(top), qBlue(aboveHorizon)) << "the sky is not bluer towards the zenith";
  EXPECT_GT(qRed(aboveHorizon), 240) << "the sky is not red at the horizon";
  EXPECT_GT(ShareOf(picture, qRgb(0, 255, 0), {0, 0.7, 1, 0.3}, 8), 0.99) << "the ground is not green";
  // Coin's own Background draws wedges of colour from the centre; this sky
  // shades smoothly, without an edge anywhere above the horizon.
  int edges = 0;
  for (int y = 1; y < picture.height() / 2 - 8; ++y)
    for (int x = 1; x < picture.width(); ++x)
      if (Distance(picture.pixel(x, y), picture.pixel(x - 1, y)) > 6 ||
          Distance(picture.pixel(x, y), picture.pixel(x, y - 1)) > 6)
        ++edges;
  EXPECT_EQ(edges, 0) << "the sky has edges";
}

TEST_F(SceneViewTest, DrawsTheShippedTextureOfThe3DGraphicSphere)
{
  // The sphere of the 3D graphic example, close up; its texture lies beside
  // the scenes.
  const QImage picture = Draw(
      "#VRML V2.0 utf8\n"
      "Viewpoint { position 0 0 3 }\n"
      "Shape { appearance Appearance { texture ImageTexture { url \"kel_logo2.gif\" } } geometry Sphere {} }\n");
  EXPECT_EQ(view.Note(), "");
  // Lit by the headlight: the violet band and the light letters.
  EXPECT_GT(ShareOf(picture, qRgb(90, 50, 180), {0.3, 0.3, 0.4, 0.4}, 60), 0.3) << "no violet band of the logo";
  EXPECT_GT(ShareOf(picture, qRgb(205, 205, 205), {0.1, 0.1, 0.8, 0.8}, 40), 0.02) << "no letters of the logo";
}

TEST_F(SceneViewTest, ViewpointsViewAllMouseAndKeysMoveTheCamera)
{
  const QImage start = Draw(SceneText(2));
  std::vector<std::string> viewpoints;
  for (int i = 0; i < view.ViewpointList->count(); ++i) viewpoints.push_back(view.ViewpointList->itemText(i).toStdString());
  EXPECT_EQ(viewpoints, (std::vector<std::string>{"Z", "X", "Y", "Z1"}));

  view.ViewViewpoint(1);
  EXPECT_GT(Differing(view.Picture(), start), 0.002) << "viewpoint X looks like Z";
  view.ViewViewpoint(0);
  EXPECT_LT(Differing(view.Picture(), start), 0.001) << "back at Z the picture differs";

  QWidget* drawing = view.ViewAllButton->nextInFocusChain();
  while (drawing && drawing->focusPolicy() != Qt::StrongFocus) drawing = drawing->nextInFocusChain();
  ASSERT_NE(drawing, nullptr);
  const QPoint from(drawing->width() / 2, drawing->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, from, drawing->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(drawing, &press);
  const QPoint to = from + QPoint(60, 0);
  QMouseEvent move(QEvent::MouseMove, to, drawing->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(drawing, &move);
  const QImage turned = view.Picture();
  EXPECT_GT(Differing(turned, start), 0.002) << "dragging did not turn the camera";

  struct Key {
    Qt::Key Code;
    Qt::KeyboardModifiers Modifiers;
  };
  for (const Key key : {Key{Qt::Key_Left, Qt::NoModifier}, Key{Qt::Key_Up, Qt::ShiftModifier}, Key{Qt::Key_Plus, Qt::NoModifier}}) {
    SCOPED_TRACE(key.Code);
    const QImage before = view.Picture();
    QTest::keyClick(drawing, key.Code, key.Modifiers);
    EXPECT_GT(Differing(view.Picture(), before), 0.001) << "the key did not move the camera";
  }
  // Home and View all show the whole scene alike, looking the way the camera
  // looks.
  view.ViewViewpoint(3);
  QTest::keyClick(drawing, Qt::Key_Home);
  const QImage whole = view.Picture();
  EXPECT_GT(Differing(whole, start), 0.002);
  view.ViewViewpoint(3);
  view.ViewAllButton->click();
  EXPECT_LT(Differing(view.Picture(), whole), 0.001);
  // Far away, the near and far planes still hold the whole scene.
  for (int i = 0; i < 10; ++i) QTest::keyClick(drawing, Qt::Key_Minus);
  EXPECT_LT(ShareOf(view.Picture(), qRgb(255, 255, 255), {0, 0, 1, 1}, 8), 0.9998) << "the scene vanished";
}

TEST_F(SceneViewTest, TextThatIsNoSceneIsSaidInTheView)
{
  const std::string texts[] = {
      "A description, not a scene.\n",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<X3D profile=\"Interchange\" version=\"3.3\"><Scene/></X3D>\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Draw(SceneText(2));
    Draw(text);
    EXPECT_TRUE(view.Note().startsWith("Coin3D cannot show this text as a scene: ")) << view.Note().toStdString();
    EXPECT_EQ(view.NodeCount(), 0);
    EXPECT_FALSE(view.ViewAllButton->isEnabled());
    EXPECT_EQ(view.ViewpointList->count(), 0);
  }
}

TEST_F(SceneViewTest, ALargeSceneIsReadInSlicesWhileTheWindowGoesOn)
{
  std::string text = "#VRML V2.0 utf8\n";
  constexpr int Boxes = 20000;
  for (int i = 0; i < Boxes; ++i)
    text += "Transform { translation " + std::to_string(i % 200) + " " + std::to_string(i / 200) +
            " 0 children [ Shape { geometry Box { size .5 .5 .5 } } ] }\n";
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(0);

  view.ShowScene(text, ProgramFolder());
  EXPECT_TRUE(view.Reading());
  EXPECT_TRUE(QTest::qWaitFor([this] { return !view.Note().isEmpty() || !view.Reading(); }, 20000));
  EXPECT_TRUE(view.Note().startsWith("Reading the scene... ")) << view.Note().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !view.Reading(); }, 60000));
  EXPECT_GT(ticks, 2) << "the window handled no events while the scene was read";
  EXPECT_EQ(view.Note(), "");
  EXPECT_EQ(view.NodeCount(), 3 * Boxes);
  EXPECT_LT(ShareOf(view.Picture(), qRgb(0, 0, 0), {0, 0, 1, 1}, 8), 0.99) << "nothing drawn";
}

}  // namespace

int main(int argc, char** argv)
{
  return RunGuiTests(argc, argv, [] {
    Server() = std::make_unique<XvfbServer>("1024x768x24");
    Output() = std::make_unique<ScratchFolder>("view-pictures");
    if (!Server()->Display().empty()) setenv("DISPLAY", Server()->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  });
}
