#pragma once
// A stand-in VRML viewer: a script that is the default application for
// model/vrml of this process's private desktop, beside a text editor (the
// same script) that is the default for text/plain. Started with a file, it keeps
// a copy, notes the path it was given, and stays open until the test
// releases it (or about ten seconds have passed).

#include <string>
#include <vector>

namespace testviewer {

// Before anything uses GIO.
void Install();

// name is the file's own name, for example "vrml2.wrl".
bool Started(const std::string& name);
std::string StartedWith(const std::string& name);
std::string Seen(const std::string& name);
void Release(const std::string& name);
bool Ended(const std::string& name);
// Everything the viewers have noted so far.
std::vector<std::string> Log();
void ClearLog();

// Makes the viewer of name exit with that status as soon as it has started.
void FailWith(const std::string& name, int status);

// The viewer's desktop entry asks for a terminal while this lives; GIO
// fails to start it where it finds no terminal program.
class NeedsTerminal {
 public:
  NeedsTerminal();
  ~NeedsTerminal();

 private:
  std::string entry_;
};

// Without its program the desktop file does not count, so model/vrml has no
// application while this lives.
class Uninstalled {
 public:
  Uninstalled();
  ~Uninstalled();
};

}  // namespace testviewer
