#include "f_Main/f_Main.h"

#include <sys/wait.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFocusFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "ExampleTable.h"
#include "KelVrmlA/KelVrmlA.h"
#include "f_Main/CoinScene.h"
#include "f_Main/DesktopOpener.h"
#include "f_Main/KelApplication.h"
#include "f_Main/KelMemo.h"
#include "f_Main/ProgramFolders.h"
#include "f_Main/SaveForms.h"
#include "f_Main/SceneView.h"
#include "f_Main/TextFiles.h"

namespace fs = std::filesystem;

namespace {

// What an entry of the tree carries besides its example identifier.
constexpr int SideFileRole = Qt::UserRole + 1;  // the side file it shows, if any
constexpr int WrapRole = Qt::UserRole + 2;      // whether the pane wraps that file's lines

// The tree's captions that are not the examples' own.
constexpr const char* SceneCaption = "VRML";
constexpr const char* SamplesCaption = "Other samples";
constexpr int SamplesId = 100;

QTreeWidgetItem* AddEntry(QTreeWidgetItem* item, const std::string& caption, int exampleId,
                          const std::string& sideFile = {}, bool wrap = false)
{
  item->setText(0, QString::fromStdString(caption));
  item->setData(0, Qt::UserRole, exampleId);
  if (!sideFile.empty()) item->setData(0, SideFileRole, QString::fromStdString(sideFile));
  item->setData(0, WrapRole, wrap);
  return item;
}

// Each example: its description (paragraphs, wrapped), its listing (code
// lines, kept) and its scene; then the samples, each a prebuilt file.
void FillTree(QTreeWidget* tree)
{
  for (const KelScenes::TExample& example : KelScenes::Examples()) {
    if (example.IsSample()) continue;
    const std::string side = "examlpe" + std::to_string(example.SideFileNumber);
    QTreeWidgetItem* root = AddEntry(new QTreeWidgetItem(tree), example.Caption, example.Id - 2, side + ".txt", true);
    AddEntry(new QTreeWidgetItem(root), example.ListingCaption, example.Id - 1, side + ".inc", false);
    AddEntry(new QTreeWidgetItem(root), SceneCaption, example.Id, {}, true);
  }
  QTreeWidgetItem* samples = AddEntry(new QTreeWidgetItem(tree), SamplesCaption, SamplesId);
  for (const KelScenes::TExample& example : KelScenes::Examples())
    if (example.IsSample())
      AddEntry(new QTreeWidgetItem(samples), example.Caption, example.Id, "vrml" + std::to_string(example.Id) + ".wrl",
               true);
}

// The example whose scene the entry builds, if it builds one.
const KelScenes::TExample* SceneOf(int exampleId)
{
  const KelScenes::TExample* example = KelScenes::FindExample(exampleId);
  return example && !example->IsSample() ? example : nullptr;
}

// How a started application ended, when that says it failed on the file.
std::string Failure(int status, const std::string& application, const std::string& path)
{
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return application + " exited with status " + std::to_string(WEXITSTATUS(status)) + " while opening " + path + ".";
  if (WIFSIGNALED(status))
    return application + " was ended by signal " + std::to_string(WTERMSIG(status)) + " while opening " + path + ".";
  return {};
}

// Waits for the processes of one launch and notes the first quick failure.
class TLaunchWatch {
 public:
  TLaunchWatch(TDesktopLaunch launch, std::string path) : launch_(std::move(launch)), path_(std::move(path))
  {
    started_.start();
  }

  // Reaps what has ended; true once nothing is left to wait for. A pid that
  // cannot be waited for any more counts as ended.
  bool AllEnded()
  {
    std::erase_if(launch_.Pids, [this](pid_t pid) {
      int status = 0;
      const pid_t result = waitpid(pid, &status, WNOHANG);
      if (result == pid && failure_.empty() && started_.elapsed() < TForm2::QuickExitMilliseconds)
        failure_ = Failure(status, launch_.ApplicationName, path_);
      return result == pid || (result == -1 && errno != EINTR);
    });
    return launch_.Pids.empty();
  }

  const std::string& QuickFailure() const { return failure_; }

 private:
  TDesktopLaunch launch_;
  std::string path_;
  QElapsedTimer started_;
  std::string failure_;
};

// Keeps the window handling events until every process has ended. Quitting
// the application exits every event loop of the thread, this one too, and a
// loop started while quitting returns at once; so closing the window ends the
// wait, and the processes are left to run on.
void WaitForProcesses(TLaunchWatch& watch)
{
  if (watch.AllEnded()) return;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (watch.AllEnded()) loop.quit();
  });
  poll.start(20);
  loop.exec();
}

// The client area as designed, and what a window manager adds around it,
// about.
constexpr QSize FormClientSize(655, 439);
constexpr QMargins FrameAllowance(4, 32, 4, 4);
constexpr QPoint DesignedPosition(217, 139);
// The tree's side as designed; wider when a caption would be cut.
constexpr int GroupBoxDesignWidth = 185;
constexpr int PaneDesignWidth = 445;
// Around the tree inside the group box: its margins and a scroll bar.
constexpr int GroupBoxMargin = 8;
constexpr int ScrollBarAllowance = 24;

// The texture of the 3D graphic example, shipped beside the scenes.
constexpr const char* TextureFile = "kel_logo2.gif";

std::string FolderOf(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
  return path.substr(path.find_last_of('/') + 1);
}

// The width the tree needs to show every caption whole, all entries open.
int TreeContentWidth(QTreeWidget* tree)
{
  int widest = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    int depth = 0;
    for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
    widest = std::max(widest, (depth + 1) * tree->indentation() + tree->fontMetrics().horizontalAdvance((*it)->text(0)));
  }
  return widest;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent)
{
  setWindowTitle("Kel VRML Examples");
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  MenuBar = new QMenuBar(this);
  column->setMenuBar(MenuBar);

  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setContentsMargins(8, 8, 8, 8);
  Splitter->setChildrenCollapsible(false);
  column->addWidget(Splitter, 1);

  GroupBox1 = new QGroupBox("Examles", Splitter);
  auto* groupColumn = new QVBoxLayout(GroupBox1);
  groupColumn->setContentsMargins(GroupBoxMargin, GroupBoxMargin, GroupBoxMargin, GroupBoxMargin);

  TreeView1 = new QTreeWidget(GroupBox1);
  TreeView1->setColumnCount(1);
  TreeView1->setHeaderHidden(true);
  // Long captions scroll sideways, as in a tree view, instead of being cut.
  TreeView1->header()->setStretchLastSection(false);
  TreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  TreeView1->setIndentation(19);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeView1->setMinimumSize(150, 150);
  FillTree(TreeView1);
  groupColumn->addWidget(TreeView1, 1);

  Button1 = new QPushButton("Run", GroupBox1);
  Button1->setDefault(true);
  Button1->setEnabled(false);
  Button1->setFixedHeight(25);
  groupColumn->addWidget(Button1);

  Pages = new QTabWidget(Splitter);
  // Ctrl+1 and Ctrl+2 switch the pages; Tab goes through the controls.
  Pages->tabBar()->setFocusPolicy(Qt::NoFocus);
  // Room around the pane for the focus ring.
  auto* textPage = new QWidget(Pages);
  auto* textColumn = new QVBoxLayout(textPage);
  textColumn->setContentsMargins(3, 3, 3, 3);
  Memo1 = new TKelMemo(textPage);
  Memo1->setMinimumSize(150, 150);
  textColumn->addWidget(Memo1);
  SceneView = new TSceneView(Pages);
  Pages->addTab(textPage, "Text");
  Pages->addTab(SceneView, "3D");
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);

  StatusLine = new QStatusBar(this);
  StatusLine->setSizeGripEnabled(false);
  StatusText = new QLabel(StatusLine);
  StatusLine->addWidget(StatusText, 1);
  column->addWidget(StatusLine);

  MakeMenus();

  // The tree's side fits every caption.
  const int groupBoxWidth =
      std::max(GroupBoxDesignWidth, TreeContentWidth(TreeView1) + 2 * TreeView1->frameWidth() + ScrollBarAllowance +
                                        2 * GroupBoxMargin);
  Splitter->setSizes({groupBoxWidth, PaneDesignWidth});
  const QSize clientSize(FormClientSize.width() + groupBoxWidth - GroupBoxDesignWidth,
                         FormClientSize.height() + MenuBar->sizeHint().height() + StatusLine->sizeHint().height());
  resize(clientSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    if (const auto position = StartPosition(screen->availableGeometry(), clientSize)) move(*position);

  setTabOrder(TreeView1, Memo1);
  setTabOrder(Memo1, SceneView->ViewAllButton);
  setTabOrder(SceneView->ViewAllButton, SceneView->ViewpointList);
  setTabOrder(SceneView->ViewpointList, Button1);

  // The style marks the focus of the tree's current entry only; the ring
  // shows it on every control.
  FocusFrame = new QFocusFrame(this);
  QPalette ring = FocusFrame->palette();
  ring.setColor(QPalette::WindowText, ring.color(QPalette::Highlight));
  FocusFrame->setPalette(ring);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    const bool ours = now == TreeView1 || now == Memo1 || now == Button1;
    FocusFrame->setWidget(ours ? now : nullptr);
  });

  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    // The tree makes its first entry current, unselected, when it first gets
    // the focus; show it selected like any other choice.
    if (current && !current->isSelected())
      TreeView1->selectionModel()->select(TreeView1->currentIndex(), QItemSelectionModel::ClearAndSelect);
    TKelApplication::Guarded([&] { TreeView1Change(current); });
  });
  connect(Button1, &QPushButton::clicked, this, [this] { TKelApplication::Guarded([this] { Button1Click(); }); });
  SceneView->OnSceneRead = [this] { UpdateStatus(); };

  FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::MakeMenus()
{
  auto guarded = [this](QAction* action, auto handler) {
    connect(action, &QAction::triggered, this, [handler] { TKelApplication::Guarded(handler); });
  };
  QMenu* file = MenuBar->addMenu("&File");
  SaveAsAction = file->addAction("Save &As...");
  SaveAsAction->setShortcut(QKeySequence::SaveAs);
  SaveAsAction->setEnabled(false);
  guarded(SaveAsAction, [this] { SaveAsClick(); });
  file->addSeparator();
  QAction* quit = file->addAction("&Quit");
  quit->setShortcut(QKeySequence::Quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* edit = MenuBar->addMenu("&Edit");
  CopyAction = edit->addAction("&Copy");
  CopyAction->setShortcut(QKeySequence::Copy);
  // The pane copies its own selection while it has the focus.
  CopyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(CopyAction);
  guarded(CopyAction, [this] { CopyClick(); });

  QMenu* view = MenuBar->addMenu("&View");
  ShowTextAction = view->addAction("&Text");
  ShowTextAction->setShortcut(Qt::CTRL | Qt::Key_1);
  connect(ShowTextAction, &QAction::triggered, this, [this] { Pages->setCurrentIndex(0); });
  Show3DAction = view->addAction("&3D");
  Show3DAction->setShortcut(Qt::CTRL | Qt::Key_2);
  connect(Show3DAction, &QAction::triggered, this, [this] { Pages->setCurrentWidget(SceneView); });
  QAction* viewAll = view->addAction("View &all");
  connect(viewAll, &QAction::triggered, this, [this] {
    Pages->setCurrentWidget(SceneView);
    SceneView->ViewAll();
  });
  view->addSeparator();
  IndentAction = view->addAction("&Indented layout");
  IndentAction->setCheckable(true);
  guarded(IndentAction, [this] { SetIndented(IndentAction->isChecked()); });

  QMenu* help = MenuBar->addMenu("&Help");
  AboutAction = help->addAction("&About Kel VRML Examples");
  connect(AboutAction, &QAction::triggered, this, [this] {
    QMessageBox::about(this, "About Kel VRML Examples", QString::fromStdString(AboutText()));
  });
  AboutQtAction = help->addAction("About &Qt");
  connect(AboutQtAction, &QAction::triggered, this, [this] { QMessageBox::aboutQt(this); });
}

void TForm2::FormCreate()
{
  ExeDir = ExecutableFolder();
  SideFileDir = SideFileFolder(ExeDir);
  VrmlFile = std::make_unique<KelVrmlA::TKelVRMLFile>();
  SampleFile = std::make_unique<KelVrmlA::TKelVRMLFile>();
}

int TForm2::ExampleId(const QTreeWidgetItem* node)
{
  return node->data(0, Qt::UserRole).toInt();
}

void TForm2::TreeView1Change(QTreeWidgetItem* Node)
{
  if (!Node) return;
  KelVrmlA::VrmlLineBreak.clear();
  const int id = ExampleId(Node);
  const QString sideFile = Node->data(0, SideFileRole).toString();
  // A file that cannot be read stops here: the pane and Run stay as they were.
  const std::string loaded = sideFile.isEmpty() ? std::string() : ReadFileBytes(SideFileDir + sideFile.toStdString());
  const KelScenes::TExample* example = KelScenes::FindExample(id);
  ShownScene = nullptr;
  if (const KelScenes::TExample* scene = SceneOf(id)) {
    scene->Build(*VrmlFile);
    ShownScene = VrmlFile.get();
  } else if (!sideFile.isEmpty() || id == SamplesId) {
    Memo1->SetBytes(loaded);
    // A sample's file as the build wrote it (or as Run wrote it back, in the
    // layout shown) is the sample's scene: the program can write that in
    // every form and layout.
    if (example) {
      example->Build(*SampleFile);
      if (SampleFile->GetText() == Memo1->Bytes() ||
          (IndentAction->isChecked() && SampleFile->GetText(WriteOptions()) == Memo1->Bytes()))
        ShownScene = SampleFile.get();
    }
  }
  if (ShownScene) ShowSceneText();
  Memo1->setLineWrapMode(Node->data(0, WrapRole).toBool() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  Button1->setEnabled(example != nullptr);
  SaveAsAction->setEnabled(ShowsScene());
  if (ShowsScene()) SceneView->ShowScene(Memo1->Bytes(), SideFileDir);
  else SceneView->ClearScene();
  UpdateStatus();
}

void TForm2::ShowSceneText()
{
  Memo1->SetBytes(ShownScene->GetText(WriteOptions()));
}

bool TForm2::ShowsScene() const
{
  return Button1->isEnabled();
}

void TForm2::UpdateStatus()
{
  const std::size_t bytes = Memo1->Bytes().size();
  QString text;
  if (TreeView1->currentItem()) text = QString("%1 bytes").arg(bytes);
  if (ShowsScene()) {
    if (SceneView->Reading()) text += ", reading the scene...";
    else if (SceneView->NodeCount() > 0) text += QString(", %1 nodes").arg(SceneView->NodeCount());
  }
  StatusText->setText(text);
}

void TForm2::Button1Click()
{
  const QTreeWidgetItem* node = TreeView1->currentItem();
  if (!node) return;
  // Only the name is formatted; the folder may hold any character, "%" too.
  char name[32];
  std::snprintf(name, sizeof name, "vrml%d.wrl", ExampleId(node));
  // Nothing to write for: without a viewer the scene is shown here.
  if (FindVrmlViewer().empty()) {
    Pages->setCurrentWidget(SceneView);
    TKelApplication::ShowError(NoViewerMessage(name));
    return;
  }
  const std::string path = RunFilePath(ExeDir, name);
  Memo1->SaveToFile(path);
  CopyTextureBeside(path);
  const std::string failure = RunFile(path, "", ShowNormal, true);
  if (!failure.empty()) TKelApplication::ShowError(failure);
}

void TForm2::CopyTextureBeside(const std::string& runPath) const
{
  const std::string folder = FolderOf(runPath);
  if (folder == SideFileDir) return;
  // A viewer that finds no texture only warns: a copy that fails stops nothing.
  std::error_code ignored;
  fs::copy_file(SideFileDir + TextureFile, folder + TextureFile, fs::copy_options::update_existing, ignored);
}

std::string TForm2::NoViewerMessage(const std::string& fileName)
{
  std::string types;
  for (const std::string& type : VrmlTypes()) types += (types.empty() ? "" : ", ") + type;
  return "No VRML viewer is installed to open " + fileName + ": no application declares a VRML or X3D type (" +
         types + "). Install view3dscene (sudo apt install view3dscene) to open scenes in a viewer; " +
         "the 3D view of this window shows the scene meanwhile.";
}

std::string TForm2::RunFile(const std::string& fileName, const std::string& parameters, int showCommand, bool wait)
{
  static_cast<void>(showCommand);
  if (!parameters.empty()) return "Parameters cannot be passed to the application that opens " + fileName + ".";
  TDesktopLaunch launch = OpenWithVrmlViewer(fileName, wait);
  if (launch.NoViewer) return NoViewerMessage(FileNameOf(fileName));
  if (!launch.Error.empty()) return launch.Error;
  if (!wait) return {};
  TLaunchWatch watch(std::move(launch), fileName);
  WaitForProcesses(watch);
  return watch.QuickFailure();
}

KelVrmlA::TVrmlWriteOptions TForm2::WriteOptions(const std::string& path) const
{
  KelVrmlA::TVrmlWriteOptions options =
      path.empty() ? KelVrmlA::TVrmlWriteOptions() : KelVrmlA::TVrmlWriteOptions::ForFileName(path);
  options.LineBreak.clear();
  options.Indent = IndentAction->isChecked() ? IndentSpaces : 0;
  // A glTF file embeds the sphere's texture, which lies with the side files.
  options.ResourceFolder = SideFileDir;
  return options;
}

void TForm2::SetIndented(bool indented)
{
  if (IndentAction->isChecked() != indented) IndentAction->setChecked(indented);
  // The text of a scene the program built changes; the 3D view shows the
  // same scene.
  if (ShownScene) {
    ShowSceneText();
    UpdateStatus();
  }
}

std::string TForm2::SaveSceneAs(const std::string& chosenPath, int form)
{
  const std::string path = PathForForm(chosenPath, form);
  KelVrmlA::TVrmlWriteOptions options = WriteOptions(path);
  // A web page is titled with the scene's caption.
  if (const KelScenes::TExample* example = KelScenes::FindExample(ExampleId(TreeView1->currentItem())))
    options.Title = example->Caption;
  if (ShownScene) {
    SaveFileThrough(path, [&](KelVrmlA::TVrmlSink& sink) { ShownScene->Save(sink, options); });
  } else if (options.Encoding == KelVrmlA::TVrmlEncoding::Vrml2) {
    const std::string& bytes = Memo1->Bytes();
    SaveFileThrough(path, [&](KelVrmlA::TVrmlSink& sink) {
      if (!options.Gzip) return sink.Write(bytes.data(), bytes.size());
      KelVrmlA::TVrmlGzipSink gzip(sink, options.CompressionLevel);
      gzip.Write(bytes.data(), bytes.size());
      gzip.Finish();
    });
  } else {
    // The program writes X3D only from a scene it builds itself.
    throw std::runtime_error("Cannot save " + FileNameOf(path) + " as X3D: the shown file is not the sample as " +
                             "this program builds it, so it can be saved as VRML 2.0 only.");
  }
  LastSaveFolder = FolderOf(path);
  StatusText->setText(QString::fromStdString("Saved " + path));
  return path;
}

void TForm2::SaveAsClick()
{
  const QTreeWidgetItem* node = TreeView1->currentItem();
  if (!node || !ShowsScene()) return;
  QStringList filters;
  for (const TSaveForm& form : SaveForms()) filters << QString::fromStdString(form.Filter);
  QFileDialog dialog(this, "Save As");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.setDirectory(LastSaveFolder.empty() ? QDir::homePath() : QString::fromStdString(LastSaveFolder));
  // Without a suffix, so that the filter chosen adds its own.
  dialog.selectFile(QString("vrml%1").arg(ExampleId(node)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SaveSceneAs(dialog.selectedFiles().front().toStdString(),
              static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
}

void TForm2::CopyClick()
{
  if (Memo1->textCursor().hasSelection()) Memo1->copy();
  else QApplication::clipboard()->setText(Memo1->toPlainText());
}

std::string TForm2::AboutText()
{
  return std::string("Kel VRML Examples ") + TKelApplication::Version() +
         "\n\nExample scenes built with the KelVrmlA library, shown as VRML text and in 3D, saved as VRML 2.0 "
         "or X3D.\n\nKelVrmlA library " +
         TKelApplication::LibraryVersion() + "\nQt " + qVersion() + ", Coin3D " + TCoinScene::CoinVersion() +
         "\n\nLicence: MIT";
}

std::optional<QPoint> TForm2::StartPosition(const QRect& available, const QSize& clientSize)
{
  // A window's position is that of its frame.
  const QRect frame(DesignedPosition, clientSize.grownBy(FrameAllowance));
  if (available.contains(frame)) return DesignedPosition;
  return std::nullopt;
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
  // Run is the default button: Enter that no control used activates it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Button1->isEnabled()) {
    Button1->click();
    return;
  }
  QWidget::keyPressEvent(event);
}
