// Saves a picture of the examples window as the X server shows it: the tree
// expanded and a VRML entry chosen. Run it on an X display, for example
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/kel_window_shot docs/window.png

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

#include "GuiTestSupport.h"
#include "f_Main/KelApplication.h"
#include "f_Main/f_Main.h"

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fputs("usage: kel_window_shot OUT.png [EXAMPLE-ID]\n", stderr);
    return 2;
  }
  const int exampleId = argc > 2 ? std::atoi(argv[2]) : 2;
  TKelApplication application(argc, argv);
  TForm2 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  form.TreeView1->expandAll();
  guitest::Choose(form, exampleId);
  QTest::qWait(500);
  const QRect frame = form.frameGeometry();
  const QPixmap shot = form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  return shot.save(argv[1]) ? 0 : 1;
}
