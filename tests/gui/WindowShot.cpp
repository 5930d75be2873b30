// Saves a picture of the examples window as the X server shows it: the tree
// expanded and a VRML entry chosen. Run it on an X display, for example
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/kel_window_shot docs/window.png
// With a third argument (tree, pane or run) that control has the focus; 3d
// shows the 3D view, with the focus in it.
//   kel_window_shot --icon OUT.png   draws the window's icon at 128 pixels.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GuiTestSupport.h"
#include "f_Main/KelApplication.h"
#include "f_Main/KelMemo.h"
#include "f_Main/SceneView.h"
#include "f_Main/f_Main.h"

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fputs("usage: kel_window_shot OUT.png [EXAMPLE-ID [tree|pane|run|3d]]\n", stderr);
    return 2;
  }
  const int exampleId = argc > 2 ? std::atoi(argv[2]) : 2;
  TKelApplication application(argc, argv);
  if (std::string(argv[1]) == "--icon")
    return argc > 2 && application.windowIcon().pixmap(128, 128).save(argv[2]) ? 0 : 1;
  TForm2 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  form.TreeView1->expandAll();
  guitest::Choose(form, exampleId);
  const std::string focus = argc > 3 ? argv[3] : "tree";
  if (focus == "3d") form.Pages->setCurrentWidget(form.SceneView);
  QWidget* focused = focus == "3d"     ? form.SceneView->focusWidget()
                     : focus == "pane" ? static_cast<QWidget*>(form.Memo1)
                     : focus == "run" ? static_cast<QWidget*>(form.Button1)
                                      : static_cast<QWidget*>(form.TreeView1);
  form.activateWindow();
  if (focused) focused->setFocus(Qt::TabFocusReason);
  QTest::qWait(500);
  const QRect frame = form.frameGeometry();
  const QPixmap shot = form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  return shot.save(argv[1]) ? 0 : 1;
}
