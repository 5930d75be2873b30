#pragma once
// Helpers for driving the examples window in tests.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "test_files.h"

class QTreeWidgetItem;
class TForm2;

namespace guitest {

using test_files::ReadFile;
using test_files::ScratchFolder;
using test_files::WriteFile;
bool Exists(const std::string& path);

// The folder of the running test program, with a trailing "/"; the build
// copies the side files there.
std::string ProgramFolder();
// Copies the side files that the build put beside the program into folder.
void CopySideFiles(const std::string& folder);

QTreeWidgetItem* FindEntry(const TForm2& form, int exampleId);
// Makes the entry the tree's current one, as a click would.
void Choose(TForm2& form, int exampleId);
// Waits until the 3D view has read the shown scene: a small one is read at
// once, but on a busy machine it may take more than one slice.
bool SceneRead(TForm2& form);

// Collects the messages of the application's error handling instead of
// showing message boxes, while it lives.
class ShownErrors {
 public:
  ShownErrors();
  ~ShownErrors();
  std::vector<std::string> Messages;
  // The detail shown below each message; "" for none.
  std::vector<std::string> Details;
};

// Points GIO at a private desktop in folder: XDG data and config homes, and
// system data folders that hold only the MIME database, so installed
// applications stay out. The desktop file <desktopId>.desktop with the
// given Exec and TryExec is the default for model/vrml. Call it before
// anything uses GIO: GLib reads these variables once per process.
void UsePrivateDesktop(const std::string& folder, const std::string& desktopId, const std::string& exec,
                       const std::string& tryExec);

// An X server of our own, with OpenGL through Mesa; -displayfd picks a free
// display, so that test programs running side by side do not collide.
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& screen = "640x480x24");
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // ":N"; empty when the server did not start.
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};

// The main of a window test program: gtest, the offscreen platform unless
// another one is named, then beforeApplication, then the application object.
int RunGuiTests(int argc, char** argv, const std::function<void()>& beforeApplication);

}  // namespace guitest
