/*
 * Drives the examples window for the GUI tests and prepares the surroundings they run in. Tests
 * pick tree entries by id, wait for the 3D view to finish reading and collect error messages in
 * place of message boxes. Other helpers copy the built side files, set up a private desktop
 * configuration and start an X server. RunGuiTests ties this together: environment first, then the
 * application object, then the tests. The environment and the error reporter belong to the whole
 * process.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <stdexcept>

#include "f_Main/KelApplication.h"
#include "f_Main/SceneView.h"
#include "f_Main/f_Main.h"

namespace fs = std::filesystem;

namespace guitest {

bool Exists(const std::string& path)
{
  return fs::exists(path);
}

// Does not depend on the working directory. The slash is added because callers append file names
// directly.
std::string ProgramFolder()
{
  return fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

void CopySideFiles(const std::string& folder)
{
  for (const auto& entry : fs::directory_iterator(ProgramFolder())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("examlpe", 0) == 0 || (name.rfind("vrml10", 0) == 0 && entry.path().extension() == ".wrl") ||
        name == "kel_logo2.gif")
      fs::copy_file(entry.path(), folder + name, fs::copy_options::overwrite_existing);
  }
}

// Throws for an unknown id, so a wrong number ends the test instead of clearing the selection.
QTreeWidgetItem* FindEntry(const TForm2& form, int exampleId)
{
  for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it)
    if (TForm2::ExampleId(*it) == exampleId) return *it;
  throw std::runtime_error("no entry " + std::to_string(exampleId));
}

void Choose(TForm2& form, int exampleId)
{
  form.TreeView1->setCurrentItem(FindEntry(form, exampleId));
}

// Keeps events running while it waits, and returns false if the view is still reading after 20
// seconds.
bool SceneRead(TForm2& form)
{
  return QTest::qWaitFor([&] { return !form.SceneView->Reading(); }, 20000);
}

ShownErrors::ShownErrors()
{
  TKelApplication::SetErrorReporter([this](const std::string& message, const std::string& detail) {
    Messages.push_back(message);
    Details.push_back(detail);
  });
}

// The reporter holds a pointer to this object, so it must be removed here. It is emptied, not
// restored, so two of these must not overlap.
ShownErrors::~ShownErrors()
{
  TKelApplication::SetErrorReporter({});
}

// The variables stay set afterwards. Use a fresh folder, since creating the symlink fails if it
// exists.
void UsePrivateDesktop(const std::string& folder, const std::string& desktopId, const std::string& exec,
                       const std::string& tryExec)
{
  const std::string data = folder + "data", config = folder + "config", system = folder + "system";
  fs::create_directories(data + "/applications");
  fs::create_directories(config);
  fs::create_directories(system);
  fs::create_directories(folder + "system-config");
  // GIO finds content types in the MIME database of the data folders.
  fs::create_directory_symlink("/usr/share/mime", system + "/mime");
  WriteFile(data + "/applications/" + desktopId + ".desktop",
             "[Desktop Entry]\nType=Application\nName=" + desktopId + "\nNoDisplay=true\nTryExec=" + tryExec +
                 "\nExec=" + exec + "\nMimeType=model/vrml;x-world/x-vrml;\n");
  WriteFile(config + "/mimeapps.list", "[Default Applications]\nmodel/vrml=" + desktopId + ".desktop\n");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_DIRS", system.c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (folder + "system-config").c_str(), 1);
  unsetenv("XDG_CURRENT_DESKTOP");
  fs::create_directories(folder + "runtime");
  fs::permissions(folder + "runtime", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (folder + "runtime").c_str(), 1);
  // No session bus: GIO would otherwise try to start one for its launch
  // notices.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "no-bus").c_str(), 1);
}

XvfbServer::XvfbServer(const std::string& screen)
{
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a failed exec shows as end of file at once instead of
  // after the 10 second timeout.
  close(fds[1]);
  std::string number;
  pollfd readable{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&readable, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer()
{
  // After a failed fork pid_ is -1, and kill would then signal every process it may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

int RunGuiTests(int argc, char** argv, const std::function<void()>& beforeApplication)
{
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests at build time needs no window system.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // The 0 keeps a platform already chosen by the caller. Qt reads these variables when the
  // application is created, so they must be set before that.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  beforeApplication();
  TKelApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace guitest
