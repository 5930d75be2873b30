/*
 * Drives a shell script that poses as a desktop application, with marker files in one log folder
 * as the only channel between tests and viewer processes. Install has to run first, because the
 * other functions build their paths from the folder it creates. The script reports through seen-,
 * started- and ended- files named after the scene file, and the tests steer it through release-
 * and exit- files. The two guard classes change the installed desktop entry or script and put it
 * back when they end.
 */
#include "TestViewer.h"

#include <filesystem>
#include <memory>

#include "GuiTestSupport.h"

namespace fs = std::filesystem;

namespace testviewer {
namespace {

// Empty until Install fills it; the path helpers below dereference it unchecked.
std::unique_ptr<guitest::ScratchFolder>& Root()
{
  static std::unique_ptr<guitest::ScratchFolder> root;
  return root;
}
std::string Script()
{
  return Root()->Path() + "bin/kel-test-viewer";
}
std::string LogFolder()
{
  return Root()->Path() + "log/";
}
std::string DesktopFolder()
{
  return Root()->Path() + "desktop/";
}
std::string DesktopEntry()
{
  return DesktopFolder() + "data/applications/kel-test-viewer.desktop";
}

}  // namespace

void Install()
{
  Root() = std::make_unique<guitest::ScratchFolder>();
  fs::create_directories(Root()->Path() + "bin");
  fs::create_directories(LogFolder());
  // The started- note is written under a dot name and then renamed, so a test that sees it can
  // read the whole path and knows the copying is over.
  guitest::WriteFile(Script(),
                      "#!/bin/sh\n"
                      "log='" + LogFolder() + "'\n"
                      "name=${1##*/}\n"
                      "cp -- \"$1\" \"$log/seen-$name\"\n"
                      "printf '%s' \"$1\" > \"$log/.started-$name\"\n"
                      "mv -- \"$log/.started-$name\" \"$log/started-$name\"\n"
                      "if [ -e \"$log/exit-$name\" ]; then touch \"$log/ended-$name\"; exit \"$(cat \"$log/exit-$name\")\"; fi\n"
                      "i=0\n"
                      "while [ ! -e \"$log/release-$name\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
                      "touch \"$log/ended-$name\"\n");
  fs::permissions(Script(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  guitest::UsePrivateDesktop(DesktopFolder(), "kel-test-viewer", Script() + " %f", Script());
  // A text editor, the desktop's choice for text/plain, which model/vrml is
  // a kind of: GIO offers it for a scene file too, and Run must not take it.
  guitest::WriteFile(DesktopFolder() + "data/applications/kel-text-editor.desktop",
                     "[Desktop Entry]\nType=Application\nName=kel-text-editor\nNoDisplay=true\nExec=" + Script() +
                         " %f\nMimeType=text/plain;\n");
  const std::string mimeapps = DesktopFolder() + "config/mimeapps.list";
  guitest::WriteFile(mimeapps, guitest::ReadFile(mimeapps) + "text/plain=kel-text-editor.desktop\n");
}

bool Started(const std::string& name)
{
  return fs::exists(LogFolder() + "started-" + name);
}

std::string StartedWith(const std::string& name)
{
  return guitest::ReadFile(LogFolder() + "started-" + name);
}

std::string Seen(const std::string& name)
{
  return guitest::ReadFile(LogFolder() + "seen-" + name);
}

// The file stays until ClearLog, so a later viewer of the same name ends without waiting.
void Release(const std::string& name)
{
  guitest::WriteFile(LogFolder() + "release-" + name, "");
}

bool Ended(const std::string& name)
{
  return fs::exists(LogFolder() + "ended-" + name);
}

std::vector<std::string> Log()
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(LogFolder())) names.push_back(entry.path().filename().string());
  return names;
}

// Removes pending exit- and release- files too, so call FailWith after this, not before.
void ClearLog()
{
  for (const auto& entry : fs::directory_iterator(LogFolder())) fs::remove(entry.path());
}

// The script looks for this file once, right after its started- note, so write it before the
// viewer starts.
void FailWith(const std::string& name, int status)
{
  guitest::WriteFile(LogFolder() + "exit-" + name, std::to_string(status));
}

NeedsTerminal::NeedsTerminal() : entry_(guitest::ReadFile(DesktopEntry()))
{
  guitest::WriteFile(DesktopEntry(), entry_ + "Terminal=true\n");
}

NeedsTerminal::~NeedsTerminal()
{
  guitest::WriteFile(DesktopEntry(), entry_);
}

// Two of these cannot overlap: the second rename would find no script and throw.
Uninstalled::Uninstalled()
{
  fs::rename(Script(), Script() + ".away");
}

Uninstalled::~Uninstalled()
{
  fs::rename(Script() + ".away", Script());
}

}  // namespace testviewer
