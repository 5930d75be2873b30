// The examples window driven through its tree: what each entry shows and
// what it does to Run, and how file errors leave the window.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <climits>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "KelVrmlA/KelVrmlA.h"
#include "f_Main/ExampleScenes.h"
#include "f_Main/KelMemo.h"
#include "f_Main/TextFiles.h"
#include "f_Main/f_Main.h"

using namespace guitest;

namespace {

std::string Pane(const TForm2& form)
{
  return form.Memo1->Bytes();
}

// Side file content with lone CR and LF breaks and bytes that are not UTF-8.
std::string SideText(const std::string& name)
{
  return name + " one\rtwo\nthree\r\n\xE9\xFF end";
}
std::string SideTextInPane(const std::string& name)
{
  return name + " one\r\ntwo\r\nthree\r\n\xE9\xFF end";
}

struct Entry {
  std::string Caption;
  int ExampleId;
  int Depth;
  friend bool operator==(const Entry&, const Entry&) = default;
  friend void PrintTo(const Entry& e, std::ostream* os) { *os << e.Caption << "/" << e.ExampleId << "/" << e.Depth; }
};

class FormTest : public testing::Test {
 protected:
  void SetUp() override { form.ExeDir = folder.Path(); }

  void WriteSideFiles()
  {
    for (int i = 1; i <= 5; ++i)
      for (const char* kind : {".txt", ".inc"}) {
        const std::string name = "examlpe" + std::to_string(i) + kind;
        WriteBytes(folder.Path() + name, SideText(name));
      }
    for (int id = 101; id <= 103; ++id) {
      const std::string name = "vrml" + std::to_string(id) + ".wrl";
      WriteBytes(folder.Path() + name, SideText(name));
    }
  }

  TempFolder folder;
  ShownErrors errors;
  TForm2 form;
};

TEST_F(FormTest, StartsWithTheExampleTreeAnEmptyPaneAndRunDisabled)
{
  const std::vector<Entry> expected = {
      {"3D graphic", 0, 0},          {"Delphi source", 1, 1},   {"VRML", 2, 1},
      {"3D surface (lines)", 10, 0}, {"Delphi source", 11, 1},  {"VRML", 12, 1},
      {"3D surface (triangles)", 30, 0}, {"Delphi sourse", 31, 1}, {"VRML", 32, 1},
      {"3D surface", 40, 0},         {"Delphi source", 41, 1},  {"VRML", 42, 1},
      {"Geometrical figures", 20, 0}, {"Delphi source", 21, 1}, {"VRML", 22, 1},
      {"Other samples", 100, 0},     {"3D signal", 101, 1},     {"Spiral 3D signal", 102, 1},
      {"2D finite element grid", 103, 1},
  };
  std::vector<Entry> entries;
  for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it) {
    entries.push_back({(*it)->text(0).toStdString(), TForm2::ExampleId(*it), (*it)->parent() ? 1 : 0});
    EXPECT_FALSE((*it)->isExpanded());
    EXPECT_FALSE((*it)->flags() & Qt::ItemIsEditable);
  }
  EXPECT_EQ(entries, expected);

  EXPECT_EQ(form.windowTitle(), "Kel VRML Examples");
  EXPECT_EQ(form.GroupBox1->title(), "Examles");
  EXPECT_EQ(form.Button1->text(), "Run");
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_TRUE(form.Button1->isDefault());
  EXPECT_EQ(form.TreeView1->currentItem(), nullptr);
  EXPECT_EQ(form.TreeView1->indentation(), 19);
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_EQ(form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Pane(form), "");
  ASSERT_NE(form.VrmlFile, nullptr);
  EXPECT_EQ(form.VrmlFile->NodeCount(), 0);

  TForm2 untouched;
  EXPECT_EQ(untouched.ExeDir, ProgramFolder());
}

TEST_F(FormTest, KeepsTheLayoutWhenResized)
{
  using Rects = std::vector<QRect>;
  auto rects = [this] {
    return Rects{form.GroupBox1->geometry(), form.Button1->geometry(), form.TreeView1->geometry(),
                 form.Memo1->geometry()};
  };
  form.show();
  EXPECT_EQ(form.size(), QSize(655, 439));
  EXPECT_EQ(rects(), (Rects{{8, 8, 185, 423}, {8, 390, 169, 25}, {8, 16, 169, 369}, {200, 16, 445, 412}}));

  // The group box keeps its width, the button stays at its bottom, the pane
  // takes the rest.
  form.resize(800, 600);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Memo1->width() == 590; }));
  EXPECT_EQ(rects(), (Rects{{8, 8, 185, 584}, {8, 551, 169, 25}, {8, 16, 169, 530}, {200, 16, 590, 573}}));
}

TEST_F(FormTest, EveryEntryShowsItsFileOrSceneAndSetsRun)
{
  WriteSideFiles();
  struct Case {
    int ExampleId;
    std::string File;  // empty: the generated scene
    bool Run;
  };
  // The file number is the tens digit plus one, whatever the tree order.
  const Case cases[] = {
      {0, "examlpe1.txt", false},  {1, "examlpe1.inc", false},  {2, "", true},
      {10, "examlpe2.txt", false}, {11, "examlpe2.inc", false}, {12, "", true},
      {30, "examlpe4.txt", false}, {31, "examlpe4.inc", false}, {32, "", true},
      {40, "examlpe5.txt", false}, {41, "examlpe5.inc", false}, {42, "", true},
      {20, "examlpe3.txt", false}, {21, "examlpe3.inc", false}, {22, "", true},
      {101, "vrml101.wrl", true},  {102, "vrml102.wrl", true},  {103, "vrml103.wrl", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ExampleId);
    KelVrmlA::VrmlLineBreak = "\n";
    Choose(form, c.ExampleId);
    EXPECT_EQ(KelVrmlA::VrmlLineBreak, "");
    if (c.File.empty()) {
      EXPECT_EQ(Pane(form), form.VrmlFile->GetText());
      EXPECT_EQ(Pane(form).rfind("#VRML V2.0 utf8\r\n", 0), 0u);
    } else {
      EXPECT_EQ(Pane(form), SideTextInPane(c.File));
    }
    EXPECT_EQ(form.Button1->isEnabled(), c.Run);
  }
  EXPECT_EQ(errors.Messages, std::vector<std::string>{});

  // Shown decoded, with a substitute for the bytes that are not UTF-8.
  EXPECT_EQ(form.Memo1->toPlainText(), QString::fromUtf8("vrml103.wrl one\ntwo\nthree\n\uFFFD\uFFFD end"));
}

TEST_F(FormTest, OtherSamplesKeepsThePaneAndDisablesRun)
{
  WriteSideFiles();
  for (int before : {101, 2}) {
    SCOPED_TRACE(before);
    Choose(form, before);
    const std::string shown = Pane(form);
    ASSERT_TRUE(form.Button1->isEnabled());
    Choose(form, 100);
    EXPECT_EQ(Pane(form), shown);
    EXPECT_FALSE(form.Button1->isEnabled());
  }
}

TEST_F(FormTest, ChoosingAVrmlEntryAgainBuildsTheSceneAnew)
{
  WriteSideFiles();
  for (int id : {2, 12, 22, 32, 42}) {
    SCOPED_TRACE(id);
    Choose(form, id);
    const std::string first = Pane(form);
    const int nodes = form.VrmlFile->NodeCount();
    Choose(form, id - 2);
    Choose(form, id);
    EXPECT_EQ(form.VrmlFile->NodeCount(), nodes);
    // Geometrical figures places its copies at random each time.
    if (id != 22) {
      EXPECT_EQ(Pane(form), first);
    }
  }
}

TEST_F(FormTest, AMissingSideFileIsReportedAndLeavesPaneAndRunAsTheyWere)
{
  WriteSideFiles();
  struct Case {
    int Before;
    int Missing;
    std::string File;
  };
  for (const Case& c : {Case{2, 20, "examlpe3.txt"}, Case{0, 102, "vrml102.wrl"}}) {
    SCOPED_TRACE(c.File);
    errors.Messages.clear();
    std::filesystem::remove(folder.Path() + c.File);
    Choose(form, c.Before);
    const std::string shown = Pane(form);
    const bool run = form.Button1->isEnabled();

    KelVrmlA::VrmlLineBreak = "\n";
    Choose(form, c.Missing);
    EXPECT_EQ(errors.Messages, std::vector<std::string>{"Cannot open file " + folder.Path() + c.File});
    EXPECT_EQ(Pane(form), shown);
    EXPECT_EQ(form.Button1->isEnabled(), run);
    EXPECT_EQ(KelVrmlA::VrmlLineBreak, "");

    // The next choice works as usual.
    Choose(form, 101);
    EXPECT_EQ(Pane(form), SideTextInPane("vrml101.wrl"));
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_EQ(errors.Messages.size(), 1u);
  }
}

TEST(ApplicationErrorHandling, AnExceptionLeavingAnEventHandlerIsShownAndTheProgramGoesOn)
{
  struct Thrower : QObject {
    bool event(QEvent* event) override
    {
      if (event->type() == QEvent::User) throw EFOpenError("/nowhere/examlpe1.txt");
      return QObject::event(event);
    }
  } thrower;
  ShownErrors errors;
  QEvent sent(QEvent::User);
  QCoreApplication::sendEvent(&thrower, &sent);
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(errors.Messages, std::vector<std::string>(2, "Cannot open file /nowhere/examlpe1.txt"));
}

TEST(VrmlExampleSet, HoldsTheFiveSceneIdentifiersAndNothingOutside0To255)
{
  for (int id : {2, 12, 22, 32, 42}) EXPECT_TRUE(IsVrmlExample(id)) << id;
  for (int id : {0, 1, 3, 20, 100, 101, 255, 256, 258, 268, -2, -254, INT_MIN, INT_MAX})
    EXPECT_FALSE(IsVrmlExample(id)) << id;
}

}  // namespace
