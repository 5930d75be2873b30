// Starts the examples window and runs its message loop until it is closed.

#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void PrintHelp()
{
  std::printf(
      "Usage: %s [--help] [--version]\n"
      "Opens the Kel VRML Examples window: the KelVrmlA example scenes as VRML text\n"
      "and drawn in 3D, saved as VRML 2.0 or X3D, run in the desktop's VRML viewer.\n"
      "It needs a desktop session (DISPLAY or WAYLAND_DISPLAY); kel_vrml_scene\n"
      "writes the scenes without one. Qt's own options (-platform, -style) apply.\n"
      "\n"
      "  --help     show this help and exit\n"
      "  --version  show the version and exit\n",
      ProgramName);
}

// The answer is all the program writes: an output that takes it only in
// part (a full disk, a closed descriptor) is a failure.
int FinishOutput()
{
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write to the standard output: %s\n", ProgramName, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv)
{
  // Answered before anything looks for a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return FinishOutput();
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s (KelVrmlA %s)\n", ProgramName, TKelApplication::Version(), TKelApplication::LibraryVersion());
      return FinishOutput();
    }
  }

  // A launcher shows no standard output: the failure goes to the error
  // output, and the status says it failed.
  const TDisplayCheck display = CheckDisplay(ProgramName);
  switch (display.Outcome) {
    case TDisplayCheck::TOutcome::NoSession:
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
