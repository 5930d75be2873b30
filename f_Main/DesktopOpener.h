#pragma once
// Opens a scene file with a VRML viewer of the desktop, through GIO: only an
// application that declares a VRML or X3D type counts, never one that opens
// any text. The only place that talks to GIO.

#include <sys/types.h>

#include <string>
#include <vector>

struct TDesktopLaunch {
  // Empty when the application was started; otherwise why it was not.
  std::string Error;
  // The name the desktop shows for the application, e.g. "view3dscene";
  // empty when there is no application for the file.
  std::string ApplicationName;
  // No application declares a VRML or X3D type.
  bool NoViewer = false;
  // The started processes, when they were to be kept for waiting. They are
  // the caller's children then, and the caller reaps them. Empty when the
  // launcher handed none back (for example a D-Bus activated application).
  std::vector<pid_t> Pids;
};

// The types a viewer declares: model/vrml, x-world/x-vrml, model/x3d+vrml,
// model/x3d+xml.
const std::vector<std::string>& VrmlTypes();

// The name of the viewer OpenWithVrmlViewer would start; empty when there
// is none.
std::string FindVrmlViewer();

// Opens the file with the desktop's application for model/vrml when that
// declares a VRML or X3D type, else with the first application that does.
// Never goes through a shell: the path reaches the application as a URI
// argument. With keepChildren false, GLib reaps the started processes itself.
TDesktopLaunch OpenWithVrmlViewer(const std::string& path, bool keepChildren);
