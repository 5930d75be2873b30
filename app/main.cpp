// Starts the examples window and runs its message loop until it is closed.

#include <cstdio>
#include <cstdlib>

#include "f_Main/KelApplication.h"
#include "f_Main/f_Main.h"

namespace {

bool IsSet(const char* name)
{
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

int main(int argc, char** argv)
{
  // Without any display Qt would abort while looking for a platform; say so
  // instead. QT_QPA_PLATFORM names a platform explicitly (offscreen, vnc, ...).
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
    std::puts("The examples window needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set).");
    return 0;
  }
  TKelApplication application(argc, argv);
  TForm2 Form2;
  Form2.show();
  return application.exec();
}
