#include <stdlib.h>

#include "GuiTestSupport.h"
#include "TestViewer.h"

int main(int argc, char** argv)
{
  return guitest::RunGuiTests(argc, argv, [] {
    testviewer::Install();
    // The window's tests run without OpenGL, as on a display that has none;
    // the 3D view's own tests draw on an X server with Mesa.
    setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 1);
  });
}
