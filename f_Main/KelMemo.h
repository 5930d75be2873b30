#pragma once
// The read-only text pane. It shows its text decoded as UTF-8 but keeps the
// bytes it was given, so that saving writes back exactly what was loaded or
// generated, invalid UTF-8 included.

#include <QPlainTextEdit>
#include <string>
#include <string_view>

class TKelMemo : public QPlainTextEdit {
 public:
  explicit TKelMemo(QWidget* parent = nullptr);

  // Replaces the whole text; line breaks are held as CR LF.
  void SetBytes(std::string_view bytes);
  const std::string& Bytes() const { return bytes_; }

  // Throws EFOpenError; the pane keeps its text then.
  void LoadFromFile(const std::string& path);
  // Throws EFCreateError.
  void SaveToFile(const std::string& path) const;

 private:
  std::string bytes_;
};
