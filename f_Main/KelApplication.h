#pragma once
// The application object with the program's default error handling: an
// exception that leaves an event handler is shown to the user, and the
// program goes on. It also gives the program its name and icon.

#include <QApplication>
#include <functional>
#include <string>

class TKelApplication : public QApplication {
 public:
  // The window's title, which message boxes carry too.
  static constexpr const char* DisplayName = "Kel VRML Examples";

  using ErrorReporter = std::function<void(const std::string& message, const std::string& detail)>;

  TKelApplication(int& argc, char** argv);

  // The program's version and that of the KelVrmlA library it was built with.
  static const char* Version();
  static const char* LibraryVersion();

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows the message of the exception being handled; call it from a catch block.
  static void HandleException();
  // Shows a message in a message box (or hands it to the reporter); a
  // detail, such as the system's reason, goes below the message.
  static void ShowError(const std::string& message, const std::string& detail = {});
  // Replaces the message box, so that tests can see messages without a
  // modal dialog; an empty reporter brings the message box back.
  static void SetErrorReporter(ErrorReporter reporter);

  // Runs a handler; whatever it throws goes to HandleException instead of
  // unwinding through the toolkit.
  template <class Handler>
  static void Guarded(Handler&& handler)
  {
    try {
      handler();
    } catch (...) {
      HandleException();
    }
  }
};
