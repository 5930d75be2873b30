#pragma once
// The examples window: a tree of examples beside the shown entry, as text
// and, for a scene, drawn in 3D; the Run button opens the shown scene in the
// desktop's VRML viewer. File > Save As writes the scene in six forms.

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QFocusFrame;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TKelMemo;
class TSceneView;

namespace KelVrmlA {
class TKelVRMLFile;
struct TVrmlWriteOptions;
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

  // Spaces per level of the indented layout.
  static constexpr int IndentSpaces = 2;

  QMenuBar* MenuBar;
  QAction* SaveAsAction;
  QAction* CopyAction;
  QAction* ShowTextAction;
  QAction* Show3DAction;
  QAction* IndentAction;
  QAction* AboutAction;
  QAction* AboutQtAction;
  // The tree's group box on one side, the pages on the other.
  QSplitter* Splitter;
  QGroupBox* GroupBox1;
  QPushButton* Button1;
  // "Text" shows Memo1, "3D" the scene of its text.
  QTabWidget* Pages;
  TKelMemo* Memo1;
  TSceneView* SceneView;
  QTreeWidget* TreeView1;
  // The shown entry's size: bytes, and nodes for a scene.
  QStatusBar* StatusLine;
  QLabel* StatusText;
  // Rings whichever of the window's controls has the keyboard focus.
  QFocusFrame* FocusFrame;
  // The folder of the running executable, with its trailing "/". Run writes
  // here when the user may write here.
  std::string ExeDir;
  // Where the side files are read: ExeDir in the build tree, the share
  // folder of an installed program.
  std::string SideFileDir;
  std::unique_ptr<KelVrmlA::TKelVRMLFile> VrmlFile;
  // The shown sample as the program builds it, when the sample's file holds
  // exactly that text; what Save As converts to X3D.
  std::unique_ptr<KelVrmlA::TKelVRMLFile> SampleFile;
  // The document of the shown scene (VrmlFile or SampleFile); nullptr when
  // the pane shows no scene the program built.
  const KelVrmlA::TKelVRMLFile* ShownScene = nullptr;
  // Where Save As opens; the last folder saved into, for the session.
  std::string LastSaveFolder;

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

  // Whether the pane shows a scene: an example's or a sample's.
  bool ShowsScene() const;
  // File > Save As without its dialog: saves the shown scene in the form its
  // name asks for, or in the form of the dialog's filter of that index when
  // the name ends in none. Returns the path written. Throws EFCreateError.
  std::string SaveSceneAs(const std::string& path, int form);
  void SaveAsClick();
  // Edit > Copy: the pane's selection, or all its text when none.
  void CopyClick();
  // View > Indented layout: the pane shows the scene indented, and Run and
  // Save As write it so.
  void SetIndented(bool indented);
  // Help > About.
  static std::string AboutText();
  // The options every write of the window uses: the line break emptied,
  // the chosen layout.
  KelVrmlA::TVrmlWriteOptions WriteOptions(const std::string& path = {}) const;
  // What Run says when no application declares a VRML type.
  static std::string NoViewerMessage(const std::string& fileName);

  // The example identifier that an entry of TreeView1 carries.
  static int ExampleId(const QTreeWidgetItem* node);

  // Where the window starts on a screen with that free area: the designed
  // place when the whole window, frame included, fits there; otherwise none,
  // and the window manager places it.
  static std::optional<QPoint> StartPosition(const QRect& available, const QSize& clientSize);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void MakeMenus();
  void ShowSceneText();
  void UpdateStatus();
  void CopyTextureBeside(const std::string& runPath) const;
};
