/*
 * Turns exceptions from event handlers into messages for the user. HandleException sorts them by
 * type and passes the text to ShowError, which uses the reporter if one is set and a modal box
 * otherwise. The reporter is shared by the whole process.
 */
#include "f_Main/KelApplication.h"

#include <QIcon>
#include <QMessageBox>
#include <exception>
#include <utility>

#include "f_Main/TextFiles.h"

namespace {

// A static inside the function exists from its first use on, whatever the order in which other
// statics are initialised.
TKelApplication::ErrorReporter& Reporter()
{
  static TKelApplication::ErrorReporter reporter;
  return reporter;
}

QString FromUtf8(const std::string& text)
{
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TKelApplication::TKelApplication(int& argc, char** argv) : QApplication(argc, argv)
{
  // The icon is compiled into this static library; nothing else would keep it.
  Q_INIT_RESOURCE(kel_vrml_test);
  setApplicationDisplayName(DisplayName);
  // Lets the desktop match the windows to kel_vrml_test.desktop.
  setDesktopFileName("kel_vrml_test");
  // The installed theme's icon where there is one, else our own copy.
  setWindowIcon(QIcon::fromTheme("kel_vrml_test", QIcon(":/kel_vrml_test.svg")));
}

const char* TKelApplication::Version()
{
  return KEL_VRML_TEST_VERSION;
}

const char* TKelApplication::LibraryVersion()
{
  return KELVRML_LIBRARY_VERSION;
}

bool TKelApplication::notify(QObject* receiver, QEvent* event)
{
  try {
    // An exception is stopped here, before it can unwind into Qt's event loop; the event then
    // counts as not handled.
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException();
    return false;
  }
}

void TKelApplication::HandleException()
{
  try {
    // Rethrows the current exception to learn its type; with none being handled this would end the
    // program. The two file errors come first so that their Reason() is kept as the detail.
    throw;
  } catch (const EFCreateError& error) {
    ShowError(error.what(), error.Reason());
  } catch (const EFOpenError& error) {
    ShowError(error.what(), error.Reason());
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("Unknown error.");
  }
}

void TKelApplication::ShowError(const std::string& message, const std::string& detail)
{
  if (Reporter()) {
    Reporter()(message, detail);
    return;
  }
  QMessageBox box(QMessageBox::Critical, applicationDisplayName(), FromUtf8(message), QMessageBox::Ok,
                  activeWindow());
  if (!detail.empty()) box.setInformativeText(FromUtf8(detail));
  box.exec();
}

void TKelApplication::SetErrorReporter(ErrorReporter reporter)
{
  Reporter() = std::move(reporter);
}
