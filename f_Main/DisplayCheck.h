#pragma once
// Decides before the toolkit starts whether the window can be shown: Qt
// aborts the program when the display it picks does not answer, so the
// displays of the session are tried here first.

#include <string>

struct TDisplayCheck {
  enum class TOutcome {
    Ready,      // start the window, on Platform if that is not empty
    NoSession,  // neither DISPLAY nor WAYLAND_DISPLAY is set
    NoDisplay,  // the session's displays do not answer
  };
  TOutcome Outcome = TOutcome::Ready;
  // The Qt platform to start on when only one of the session's displays
  // answers; empty leaves the choice to Qt.
  std::string Platform;
  // What to tell the user for NoSession and NoDisplay.
  std::string Message;
};

// Reads QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR. A
// platform named in QT_QPA_PLATFORM is taken as it is.
TDisplayCheck CheckDisplay(const std::string& programName);
