#pragma once
// The examples window: a tree of examples, a read-only text pane and the Run
// button that opens the shown scene in the desktop's VRML viewer.

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QFocusFrame;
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
  // A viewer that fails on its file ends within this time; one that ends
  // later was closed by the user, whatever its status.
  static constexpr int QuickExitMilliseconds = 5000;

  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  QGroupBox* GroupBox1;
  QPushButton* Button1;
  TKelMemo* Memo1;
  QTreeWidget* TreeView1;
  // Rings whichever of the window's controls has the keyboard focus.
  QFocusFrame* FocusFrame;
  // The folder of the running executable, with its trailing "/". Run writes
  // here when the user may write here.
  std::string ExeDir;
  // Where the side files are read: ExeDir in the build tree, the share
  // folder of an installed program.
  std::string SideFileDir;
  std::unique_ptr<KelVrmlA::TKelVRMLFile> VrmlFile;

  void FormCreate();
  // Runs whenever the tree's current entry changes.
  void TreeView1Change(QTreeWidgetItem* Node);
  void Button1Click();
  // Opens the file with the desktop's default application for its type and,
  // with wait set, keeps the window handling events until that application
  // has ended, no process was handed back, or the application quits. Returns
  // "" on success, otherwise the reason, also when the application failed on
  // the file at once. GIO passes no extra parameters to the application, so
  // parameters must be empty.
  std::string RunFile(const std::string& fileName, const std::string& parameters, int showCommand, bool wait);

  // The example identifier that an entry of TreeView1 carries.
  static int ExampleId(const QTreeWidgetItem* node);

  // Where the window starts on a screen with that free area: the designed
  // place when the whole window, frame included, fits there; otherwise none,
  // and the window manager places it.
  static std::optional<QPoint> StartPosition(const QRect& available, const QSize& clientSize);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
