#pragma once
// Opens a file with the desktop's default application for its content type,
// through GIO. The only place that talks to GIO.

#include <sys/types.h>

#include <string>
#include <vector>

struct TDesktopLaunch {
  // Empty when the application was started; otherwise why it was not.
  std::string Error;
  // The name the desktop shows for the application, e.g. "view3dscene";
  // empty when there is no application for the file.
  std::string ApplicationName;
  // The started processes, when they were to be kept for waiting. They are
  // the caller's children then, and the caller reaps them. Empty when the
  // launcher handed none back (for example a D-Bus activated application).
  std::vector<pid_t> Pids;
};

// Never goes through a shell: the path reaches the application as a URI
// argument. With keepChildren false, GLib reaps the started processes itself.
TDesktopLaunch OpenWithDefaultApplication(const std::string& path, bool keepChildren);
