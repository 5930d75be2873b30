#include "f_Main/f_Main.h"

#include <sys/wait.h>

#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"
#include "f_Main/DesktopOpener.h"
#include "f_Main/ExampleScenes.h"
#include "f_Main/KelApplication.h"
#include "f_Main/KelMemo.h"

namespace {

struct TTreeEntry {
  const char* Caption;
  int ExampleId;
  bool Child;  // of the root entry above it
};

// "Delphi sourse" is the caption the examples have always shown.
constexpr TTreeEntry TreeEntries[] = {
    {"3D graphic", 0, false},
    {"Delphi source", 1, true},
    {"VRML", 2, true},
    {"3D surface (lines)", 10, false},
    {"Delphi source", 11, true},
    {"VRML", 12, true},
    {"3D surface (triangles)", 30, false},
    {"Delphi sourse", 31, true},
    {"VRML", 32, true},
    {"3D surface", 40, false},
    {"Delphi source", 41, true},
    {"VRML", 42, true},
    {"Geometrical figures", 20, false},
    {"Delphi source", 21, true},
    {"VRML", 22, true},
    {"Other samples", 100, false},
    {"3D signal", 101, true},
    {"Spiral 3D signal", 102, true},
    {"2D finite element grid", 103, true},
};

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

// The side file an entry shows: 0/10/.../40 a description, 1/11/.../41 a
// listing, numbered by the tens digit plus one; 101 to 103 a prebuilt sample.
std::optional<std::string> SideFileName(int exampleId)
{
  if (exampleId >= 0 && exampleId <= 41 && exampleId % 10 <= 1)
    return "examlpe" + std::to_string(exampleId / 10 + 1) + (exampleId % 10 == 0 ? ".txt" : ".inc");
  if (exampleId >= 101 && exampleId <= 103) return "vrml" + std::to_string(exampleId) + ".wrl";
  return std::nullopt;
}

std::string ExecutableFolder()
{
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  return exe.parent_path().string() + "/";
}

// Reaps what has ended; true once nothing is left to wait for. A pid that
// cannot be waited for any more counts as ended.
bool AllEnded(std::vector<pid_t>& pids)
{
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    return result == pid || (result == -1 && errno != EINTR);
  });
  return pids.empty();
}

// Keeps the window handling events until every process has ended. Quitting
// the application exits every event loop of the thread, this one too, and a
// loop started while quitting returns at once; so closing the window ends the
// wait, and the processes are left to run on.
void WaitForProcesses(std::vector<pid_t> pids)
{
  if (AllEnded(pids)) return;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (AllEnded(pids)) loop.quit();
  });
  poll.start(20);
  loop.exec();
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent)
{
  setWindowTitle("Kel VRML Examples");
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  move(217, 139);
  resize(FormClientSize);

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
  QTreeWidgetItem* root = nullptr;
  for (const TTreeEntry& entry : TreeEntries) {
    auto* item = entry.Child ? new QTreeWidgetItem(root) : new QTreeWidgetItem(TreeView1);
    item->setText(0, entry.Caption);
    item->setData(0, Qt::UserRole, entry.ExampleId);
    if (!entry.Child) root = item;
  }

  setTabOrder(Button1, TreeView1);
  setTabOrder(TreeView1, Memo1);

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
  // A file that cannot be read stops here: the pane and Run stay as they were.
  if (const auto name = SideFileName(id)) Memo1->LoadFromFile(ExeDir + *name);
  if (IsVrmlExample(id)) {
    BuildExampleScene(id, *VrmlFile);
    Memo1->SetBytes(VrmlFile->GetText());
  }
  Button1->setEnabled(id > 100 || IsVrmlExample(id));
}

void TForm2::Button1Click()
{
  const QTreeWidgetItem* node = TreeView1->currentItem();
  if (!node) return;
  // Only the name is formatted; the folder may hold any character, "%" too.
  char name[32];
  std::snprintf(name, sizeof name, "vrml%d.wrl", ExampleId(node));
  const std::string path = ExeDir + name;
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
  if (wait) WaitForProcesses(std::move(launch.Pids));
  return {};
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
