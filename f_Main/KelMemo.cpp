#include "f_Main/KelMemo.h"

#include "KelVrmlA/VrmlFormat.h"
#include "f_Main/TextFiles.h"

TKelMemo::TKelMemo(QWidget* parent) : QPlainTextEdit(parent)
{
  setReadOnly(true);
  // A caret and keyboard selection, so the focused pane can be read and
  // copied from without a mouse; Tab moves on to the next control.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setTabChangesFocus(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TKelMemo::SetBytes(std::string_view bytes)
{
  bytes_ = KelVrmlA::WithCrLf(bytes);
  // The widget wants bare LF; every CR in bytes_ now stands before an LF.
  std::string shown;
  shown.reserve(bytes_.size());
  for (char c : bytes_)
    if (c != '\r') shown += c;
  setPlainText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
}

void TKelMemo::LoadFromFile(const std::string& path)
{
  SetBytes(ReadFileBytes(path));
}

void TKelMemo::SaveToFile(const std::string& path) const
{
  SaveFileBytes(path, bytes_);
}
