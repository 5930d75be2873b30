#pragma once
// The examples window: a tree of examples, a read-only text pane and the Run
// button that opens the shown scene in the desktop's VRML viewer.

#include <QWidget>
#include <memory>
#include <string>

class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKelMemo;

namespace KelVrmlA {
class TKelVRMLFile;
}

class TForm2 : public QWidget {
 public:
  // The show command that Run passes along; the desktop decides how the
  // viewer's window appears, so it only documents the intent.
  static constexpr int ShowNormal = 5;

  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  QGroupBox* GroupBox1;
  QPushButton* Button1;
  TKelMemo* Memo1;
  QTreeWidget* TreeView1;
  // The folder of the running executable, with its trailing "/". Side files
  // are read from here and Run writes here.
  std::string ExeDir;
  std::unique_ptr<KelVrmlA::TKelVRMLFile> VrmlFile;

  void FormCreate();
  // Runs whenever the tree's current entry changes.
  void TreeView1Change(QTreeWidgetItem* Node);
  void Button1Click();
  // Opens the file with the desktop's default application for its type and,
  // with wait set, keeps the window handling events until that application
  // has ended, no process was handed back, or the application quits. Returns
  // "" on success, otherwise the reason. GIO passes no extra parameters to the
  // application, so parameters must be empty.
  std::string RunFile(const std::string& fileName, const std::string& parameters, int showCommand, bool wait);

  // The example identifier that an entry of TreeView1 carries.
  static int ExampleId(const QTreeWidgetItem* node);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
