#include "f_Main/KelApplication.h"

#include <QMessageBox>
#include <exception>
#include <utility>

namespace {

TKelApplication::ErrorReporter& Reporter()
{
  static TKelApplication::ErrorReporter reporter;
  return reporter;
}

}  // namespace

TKelApplication::TKelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKelApplication::notify(QObject* receiver, QEvent* event)
{
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException();
    return false;
  }
}

void TKelApplication::HandleException()
{
  try {
    throw;
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("Unknown error.");
  }
}

void TKelApplication::ShowError(const std::string& message)
{
  if (Reporter()) {
    Reporter()(message);
    return;
  }
  QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(),
                        QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

void TKelApplication::SetErrorReporter(ErrorReporter reporter)
{
  Reporter() = std::move(reporter);
}
