#include "GuiTestSupport.h"
#include "TestViewer.h"

int main(int argc, char** argv)
{
  return guitest::RunGuiTests(argc, argv, [] { testviewer::Install(); });
}
