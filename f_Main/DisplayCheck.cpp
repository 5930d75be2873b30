/*
 * Tries the session's X and Wayland displays by connecting to each and closing the connection
 * again, then turns the two answers into a platform choice or a message. The environment is read
 * first, and only a display it names is tried.
 */
#include "f_Main/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

std::string Variable(const char* name)
{
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The same connection, authorization included, that Qt's xcb platform makes.
bool XDisplayAnswers(const std::string& display)
{
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  // xcb_connect does not return null on failure but a connection in an error state, which must be
  // disconnected as well.
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

// A Wayland display is a socket: an absolute path, or a name in the runtime folder.
bool WaylandDisplayAnswers(const std::string& display)
{
  std::string path = display;
  // The name must not be empty here, which CheckDisplay ensures. With
  // XDG_RUNTIME_DIR=/run/user/1000, "wayland-0" becomes /run/user/1000/wayland-0.
  if (display.front() != '/') {
    const std::string runtimeFolder = Variable("XDG_RUNTIME_DIR");
    if (runtimeFolder.empty()) return false;
    path = runtimeFolder + "/" + display;
  }
  sockaddr_un address{};
  // The terminating zero must fit too, hence >=: with Linux's 108 bytes the longest path is 107. A
  // longer one would overrun the copy below.
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return false;
  const bool answers = connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(socketFd);
  return answers;
}

}  // namespace

TDisplayCheck CheckDisplay(const std::string& programName)
{
  TDisplayCheck check;
  if (!Variable("QT_QPA_PLATFORM").empty()) return check;

  const std::string x = Variable("DISPLAY"), wayland = Variable("WAYLAND_DISPLAY");
  if (x.empty() && wayland.empty()) {
    check.Outcome = TDisplayCheck::TOutcome::NoSession;
    check.Message = "The examples window needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set).";
    return check;
  }
  const bool xAnswers = !x.empty() && XDisplayAnswers(x);
  const bool waylandAnswers = !wayland.empty() && WaylandDisplayAnswers(wayland);
  // Platform stays empty when both answer; it is set only to steer Qt away from a display that
  // does not.
  if (xAnswers && waylandAnswers) return check;
  if (xAnswers || waylandAnswers) {
    check.Platform = xAnswers ? "xcb" : "wayland";
    return check;
  }

  check.Outcome = TDisplayCheck::TOutcome::NoDisplay;
  check.Message = programName + ": cannot ";
  // With both displays named, the parts join into one sentence: "cannot open the display ':0'
  // (...) nor connect to the Wayland display 'wayland-0' (...)".
  if (!x.empty()) check.Message += "open the display '" + x + "' (tried the xcb platform)";
  if (!x.empty() && !wayland.empty()) check.Message += " nor ";
  if (!wayland.empty())
    check.Message += "connect to the Wayland display '" + wayland + "' (tried the wayland platform)";
  return check;
}
