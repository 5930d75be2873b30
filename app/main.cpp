// Starts the examples window and runs its message loop until it is closed.

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "f_Main/DisplayCheck.h"
#include "f_Main/KelApplication.h"
#include "f_Main/f_Main.h"

namespace {

constexpr const char* ProgramName = "kel_vrml_test";

// Qt ends the program with a fatal message when no platform plugin starts
// (a missing plugin, a display lost since the check). Say it in one line and
// exit instead of aborting.
void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  if (type != QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    return;
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  std::fprintf(stderr, "%s: cannot start the window (tried the %s platform)\n", ProgramName,
               platform && *platform ? platform : "default");
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
  const TDisplayCheck display = CheckDisplay(ProgramName);
  switch (display.Outcome) {
    case TDisplayCheck::TOutcome::NoSession:
      std::puts(display.Message.c_str());
      return 0;
    case TDisplayCheck::TOutcome::NoDisplay:
      std::fprintf(stderr, "%s\n", display.Message.c_str());
      return 1;
    case TDisplayCheck::TOutcome::Ready:
      break;
  }
  if (!display.Platform.empty()) setenv("QT_QPA_PLATFORM", display.Platform.c_str(), 1);

  const QtMessageHandler previous = qInstallMessageHandler(ExitOnFatal);
  TKelApplication application(argc, argv);
  qInstallMessageHandler(previous);

  TForm2 Form2;
  Form2.show();
  return application.exec();
}
