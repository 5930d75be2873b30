#include "f_Main/f_Main.h"

#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "ExampleTable.h"
#include "KelVrmlA/KelVrmlA.h"
#include "f_Main/DesktopOpener.h"
#include "f_Main/KelApplication.h"
#include "f_Main/KelMemo.h"
#include "f_Main/ProgramFolders.h"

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

// Layout as designed, and which sides keep their distance to the parent
// when it is resized.
enum TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
constexpr QSize FormClientSize(655, 439);
constexpr QRect GroupBox1Design(8, 8, 185, 423);
constexpr QRect Button1Design(8, 390, 169, 25);
constexpr QRect TreeView1Design(8, 16, 169, 369);
constexpr QRect Memo1Design(200, 16, 445, 412);

QRect Anchored(const QRect& design, const QSize& parentDesign, const QSize& parent, int anchors)
{
  int x = design.x(), y = design.y(), width = design.width(), height = design.height();
  const int grownWidth = parent.width() - parentDesign.width();
  const int grownHeight = parent.height() - parentDesign.height();
  if (anchors & akRight) {
    if (anchors & akLeft) width += grownWidth;
    else x += grownWidth;
  }
  if (anchors & akBottom) {
    if (anchors & akTop) height += grownHeight;
    else y += grownHeight;
  }
  return QRect(x, y, std::max(width, 0), std::max(height, 0));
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

// What a window manager adds around the client area, about.
constexpr QMargins FrameAllowance(4, 32, 4, 4);
constexpr QPoint DesignedPosition(217, 139);
// Below this the tree, the pane or Run would be squeezed to nothing.
constexpr QSize MinimumClientSize(400, 240);

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent)
{
  setWindowTitle("Kel VRML Examples");
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  resize(FormClientSize);
  setMinimumSize(MinimumClientSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    if (const auto position = StartPosition(screen->availableGeometry(), FormClientSize)) move(*position);

  GroupBox1 = new QGroupBox("Examles", this);
  GroupBox1->setGeometry(GroupBox1Design);

  Button1 = new QPushButton("Run", GroupBox1);
  Button1->setGeometry(Button1Design);
  Button1->setDefault(true);
  Button1->setEnabled(false);

  Memo1 = new TKelMemo(this);
  Memo1->setGeometry(Memo1Design);

  TreeView1 = new QTreeWidget(GroupBox1);
  TreeView1->setGeometry(TreeView1Design);
  TreeView1->setColumnCount(1);
  TreeView1->setHeaderHidden(true);
  // Long captions scroll sideways, as in a tree view, instead of being cut.
  TreeView1->header()->setStretchLastSection(false);
  TreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  TreeView1->setIndentation(19);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  FillTree(TreeView1);

  setTabOrder(Button1, TreeView1);
  setTabOrder(TreeView1, Memo1);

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

  FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::FormCreate()
{
  ExeDir = ExecutableFolder();
  SideFileDir = SideFileFolder(ExeDir);
  VrmlFile = std::make_unique<KelVrmlA::TKelVRMLFile>();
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
  if (!sideFile.isEmpty()) Memo1->LoadFromFile(SideFileDir + sideFile.toStdString());
  if (const KelScenes::TExample* example = SceneOf(id)) {
    example->Build(*VrmlFile);
    Memo1->SetBytes(VrmlFile->GetText());
  }
  if (!sideFile.isEmpty() || SceneOf(id))
    Memo1->setLineWrapMode(Node->data(0, WrapRole).toBool() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  Button1->setEnabled(KelScenes::FindExample(id) != nullptr);
}

void TForm2::Button1Click()
{
  const QTreeWidgetItem* node = TreeView1->currentItem();
  if (!node) return;
  // Only the name is formatted; the folder may hold any character, "%" too.
  char name[32];
  std::snprintf(name, sizeof name, "vrml%d.wrl", ExampleId(node));
  const std::string path = RunFilePath(ExeDir, name);
  Memo1->SaveToFile(path);
  const std::string failure = RunFile(path, "", ShowNormal, true);
  if (!failure.empty()) TKelApplication::ShowError(failure);
}

std::string TForm2::RunFile(const std::string& fileName, const std::string& parameters, int showCommand, bool wait)
{
  static_cast<void>(showCommand);
  if (!parameters.empty()) return "Parameters cannot be passed to the application that opens " + fileName + ".";
  TDesktopLaunch launch = OpenWithDefaultApplication(fileName, wait);
  if (!launch.Error.empty()) return launch.Error;
  if (!wait) return {};
  TLaunchWatch watch(std::move(launch), fileName);
  WaitForProcesses(watch);
  return watch.QuickFailure();
}

std::optional<QPoint> TForm2::StartPosition(const QRect& available, const QSize& clientSize)
{
  // A window's position is that of its frame.
  const QRect frame(DesignedPosition, clientSize.grownBy(FrameAllowance));
  if (available.contains(frame)) return DesignedPosition;
  return std::nullopt;
}

void TForm2::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  GroupBox1->setGeometry(Anchored(GroupBox1Design, FormClientSize, size(), akLeft | akTop | akBottom));
  Memo1->setGeometry(Anchored(Memo1Design, FormClientSize, size(), akLeft | akTop | akRight | akBottom));
  const QSize groupBoxDesign = GroupBox1Design.size();
  Button1->setGeometry(Anchored(Button1Design, groupBoxDesign, GroupBox1->size(), akLeft | akBottom));
  TreeView1->setGeometry(Anchored(TreeView1Design, groupBoxDesign, GroupBox1->size(), akLeft | akTop | akBottom));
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
