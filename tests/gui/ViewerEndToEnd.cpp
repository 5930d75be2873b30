// Run with a real viewer: view3dscene, the default for model/vrml of a
// private desktop, takes a screenshot of the scene and exits.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QPushButton>
#include <QSet>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "f_Main/KelMemo.h"
#include "f_Main/f_Main.h"

using namespace guitest;

namespace {

// Static, so the folder outlives the setup callback in main that creates it.
std::unique_ptr<ScratchFolder>& Root()
{
  static std::unique_ptr<ScratchFolder> root;
  return root;
}
std::string Screenshot()
{
  return Root()->Path() + "shot.png";
}

std::unique_ptr<XvfbServer>& Server()
{
  static std::unique_ptr<XvfbServer> server;
  return server;
}

TEST(ViewerEndToEnd, RunShowsTheSceneInView3dscene)
{
  ASSERT_FALSE(Server()->Display().empty()) << "Xvfb did not start";
  ScratchFolder exeDir;
  CopySideFiles(exeDir.Path());
  ShownErrors errors;
  TForm2 form;
  form.ExeDir = exeDir.Path();

  Choose(form, 2);  // the generated 3D graphic scene
  // The checks below read the screenshot without waiting, so they count on click returning only
  // after the viewer has written it.
  form.Button1->click();

  EXPECT_EQ(errors.Messages, std::vector<std::string>{});
  EXPECT_EQ(ReadFile(exeDir.Path() + "vrml2.wrl"), form.Memo1->Bytes());
  const QImage shot(QString::fromStdString(Screenshot()));
  ASSERT_FALSE(shot.isNull()) << "no screenshot at " << Screenshot();
  // Every fourth pixel in both directions is sampled: a 1024x768 picture gives 256 x 192 = 49152
  // samples. A picture of one colour leaves a single entry in the set.
  QSet<QRgb> colors;
  for (int y = 0; y < shot.height(); y += 4)
    for (int x = 0; x < shot.width(); x += 4) colors.insert(shot.pixel(x, y));
  EXPECT_GT(colors.size(), 1) << "the screenshot is blank";
}

}  // namespace

int main(int argc, char** argv)
{
  return RunGuiTests(argc, argv, [] {
    // The folder comes first because Screenshot() below needs its path. If Xvfb gives no display,
    // DISPLAY is left as it was and the test stops at its first assertion.
    Root() = std::make_unique<ScratchFolder>();
    Server() = std::make_unique<XvfbServer>();
    if (!Server()->Display().empty()) setenv("DISPLAY", Server()->Display().c_str(), 1);
    UsePrivateDesktop(Root()->Path() + "desktop/", "kel-view3dscene",
                      "view3dscene %f --screenshot 0 " + Screenshot(), "view3dscene");
  });
}
