// The examples window driven through its tree: what each entry shows and
// what it does to Run, and how file errors leave the window.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>
#include <QTextLayout>
#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "KelVrmlA/KelVrmlA.h"
#include "f_Main/KelApplication.h"
#include "f_Main/KelMemo.h"
#include "f_Main/SceneView.h"
#include "f_Main/TextFiles.h"
#include "f_Main/f_Main.h"

using namespace guitest;

namespace {

// Comparing Bytes() instead of toPlainText() keeps the checks exact: the decoded text has a bare
// LF for a line end and U+FFFD for bytes that are not UTF-8, so different contents could look
// equal.
std::string Pane(const TForm2& form)
{
  return form.Memo1->Bytes();
}

// Side file content with lone CR and LF breaks and bytes that are not UTF-8.
std::string SideText(const std::string& name)
{
  // The space before "end" must stay: a hex escape takes each hex digit that follows it, so
  // without the space it would swallow the e as well.
  return name + " one\rtwo\nthree\r\n\xE9\xFF end";
}
// What the pane should hold after loading SideText: the lone CR and the lone LF each became CRLF,
// the CRLF stayed a single break, and the two odd bytes came through unchanged. Change both
// functions together.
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

// Member order matters. errors is built before form, so the reporter is in place while the window
// is constructed. Destruction runs backwards: the window goes first, then the reporter, and the
// folder last.
class FormTest : public testing::Test {
 protected:
  void SetUp() override { form.ExeDir = form.SideFileDir = folder.Path(); }

  // Each file's text begins with its own name, so a pane showing the wrong file fails the
  // comparison. Names are appended to folder.Path() directly, which therefore has to end with a
  // slash.
  void WriteSideFiles()
  {
    for (int i = 1; i <= 5; ++i)
      for (const char* kind : {".txt", ".inc"}) {
        const std::string name = "examlpe" + std::to_string(i) + kind;
        WriteFile(folder.Path() + name, SideText(name));
      }
    for (int id = 101; id <= 103; ++id) {
      const std::string name = "vrml" + std::to_string(id) + ".wrl";
      WriteFile(folder.Path() + name, SideText(name));
    }
  }

  ScratchFolder folder;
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
  // The iterator goes depth first and also visits rows under collapsed parents, so the expected
  // list is in display order and no row has to be expanded for it.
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
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_EQ(Pane(form), "");
  ASSERT_NE(form.VrmlFile, nullptr);
  EXPECT_EQ(form.VrmlFile->NodeCount(), 0);
  // Message boxes carry the window's title, and the desktop finds the
  // program's entry and icon by this name.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), form.windowTitle());
  EXPECT_EQ(QGuiApplication::desktopFileName(), "kel_vrml_test");
  EXPECT_FALSE(form.windowIcon().isNull());
  EXPECT_FALSE(form.windowIcon().pixmap(32, 32).isNull()) << "the icon cannot be drawn";
  std::vector<std::string> menus;
  for (const QAction* menu : form.MenuBar->actions()) menus.push_back(menu->text().toStdString());
  EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&View", "&Help"}));
  EXPECT_FALSE(form.SaveAsAction->isEnabled());
  EXPECT_FALSE(form.IndentAction->isChecked()) << "the compact text is the default";
  EXPECT_EQ(form.Pages->currentIndex(), 0);
  EXPECT_EQ(form.StatusText->text(), "");

  // In the build tree the side files are beside the program.
  TForm2 untouched;
  // SetUp has already replaced the folders of form, so a second window is needed to see what the
  // constructor chooses.
  EXPECT_EQ(untouched.ExeDir, ProgramFolder());
  EXPECT_EQ(untouched.SideFileDir, ProgramFolder());
}

TEST_F(FormTest, EveryCaptionFitsAndTheSplitterGivesTheRestToThePane)
{
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // For a row under a collapsed parent visualItemRect gives an empty rectangle, and the caption
  // would be measured from 0 instead of from its indentation.
  form.TreeView1->expandAll();
  QTest::qWait(20);
  // No caption is cut at the start, "2D finite element grid" included.
  for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it) {
    const QRect caption = form.TreeView1->visualItemRect(*it);
    EXPECT_LE(caption.left() + form.TreeView1->fontMetrics().horizontalAdvance((*it)->text(0)),
              form.TreeView1->viewport()->width())
        << (*it)->text(0).toStdString();
  }
  EXPECT_EQ(form.Splitter->widget(0), form.GroupBox1);
  EXPECT_EQ(form.Splitter->widget(1), form.Pages);
  EXPECT_EQ(form.Pages->tabText(0), "Text");
  EXPECT_EQ(form.Pages->tabText(1), "3D");

  // A wider window widens the pane only; the splitter moves the border.
  const int treeWidth = form.GroupBox1->width(), paneWidth = form.Pages->width();
  form.resize(form.width() + 150, form.height() + 100);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Pages->width() == paneWidth + 150; }));
  EXPECT_EQ(form.GroupBox1->width(), treeWidth);
  EXPECT_LE(form.GroupBox1->height() - form.Button1->geometry().bottom(), 16) << "Run left the bottom";
  // The two sizes add up to what the widened window has to share, treeWidth + paneWidth + 150. The
  // check below leaves 10 pixels of tolerance.
  form.Splitter->setSizes({treeWidth + 100, paneWidth + 50});
  EXPECT_GT(form.GroupBox1->width(), treeWidth + 90);

  // Shrunk as far as it goes, every control keeps a usable size.
  form.resize(50, 50);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Pages->width() < paneWidth; }));
  for (const QWidget* control : {static_cast<QWidget*>(form.TreeView1), static_cast<QWidget*>(form.Memo1)}) {
    EXPECT_GE(control->width(), 150) << control->metaObject()->className();
    EXPECT_GE(control->height(), 150) << control->metaObject()->className();
  }
  EXPECT_EQ(form.Button1->height(), 25);
}

TEST(FormStart, AtTheDesignedPlaceOnlyWhereTheWholeWindowFits)
{
  const QSize client(655, 439);
  struct Case {
    QRect Available;
    bool AtDesignedPlace;
  };
  // At (217, 139) the 655 x 439 client area reaches to x = 872 and y = 578. So a width of 800 and
  // a height of 540 are too small. A height of 600 is refused although 578 is less, so a fit needs
  // room beyond the client area.
  const Case cases[] = {
      {{0, 0, 1920, 1080}, true},
      {{0, 0, 1024, 768}, true},
      {{0, 0, 800, 600}, false},  // the right edge would be off screen
      {{0, 0, 960, 540}, false},  // 1920 x 1080 at a scale of 2: the bottom would be off
      {{0, 0, 1366, 600}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Available.width());
    const auto position = TForm2::StartPosition(c.Available, client);
    EXPECT_EQ(position.has_value(), c.AtDesignedPlace);
    if (position) {
      EXPECT_EQ(*position, QPoint(217, 139));
    }
  }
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
    // This library global is set to another value before each choice, so the check after Choose
    // shows that the window itself puts it back, for entries that only read a file too.
    KelVrmlA::VrmlLineBreak = "\n";
    Choose(form, c.ExampleId);
    EXPECT_EQ(KelVrmlA::VrmlLineBreak, "");
    // The count is of the pane's bytes, not of the file's. vrml101.wrl has 33 bytes on disk, yet
    // the status must say 35, since a lone CR and a lone LF each grew to two bytes.
    const std::string bytes = std::to_string(Pane(form).size()) + " bytes";
    if (c.File.empty()) {
      EXPECT_EQ(Pane(form), form.VrmlFile->GetText());
      EXPECT_EQ(Pane(form).rfind("#VRML V2.0 utf8\r\n", 0), 0u);
      // The 3D view reads the same text.
      EXPECT_TRUE(SceneRead(form));
      // The view may still be reading when Choose returns, so its node count is compared only
      // after SceneRead has waited for it.
      EXPECT_GT(form.SceneView->NodeCount(), 10);
      EXPECT_EQ(form.StatusText->text().toStdString(),
                bytes + ", " + std::to_string(form.SceneView->NodeCount()) + " nodes");
    } else {
      EXPECT_EQ(Pane(form), SideTextInPane(c.File));
      EXPECT_EQ(form.StatusText->text().toStdString(), bytes);
    }
    EXPECT_EQ(form.Button1->isEnabled(), c.Run);
    EXPECT_EQ(form.SaveAsAction->isEnabled(), c.Run);
  }
  // The reporter collects over the whole loop, so one check covers the 18 choices. Entry 103 has
  // to stay the last case, because the check below looks at the text it left in the pane.
  EXPECT_EQ(errors.Messages, std::vector<std::string>{});

  // Shown decoded, with a substitute for the bytes that are not UTF-8.
  EXPECT_EQ(form.Memo1->toPlainText(), QString::fromUtf8("vrml103.wrl one\ntwo\nthree\n\uFFFD\uFFFD end"));
}

TEST_F(FormTest, OtherSamplesClearsThePaneAndTheViewAndDisablesRun)
{
  WriteSideFiles();
  for (int before : {101, 2}) {
    SCOPED_TRACE(before);
    Choose(form, before);
    ASSERT_TRUE(form.Button1->isEnabled());
    Choose(form, 100);
    EXPECT_EQ(Pane(form), "");
    // There is no SceneRead before this, so the view must be empty as soon as Choose returns, even
    // if scene 2 was still being read.
    EXPECT_EQ(form.SceneView->NodeCount(), 0);
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_FALSE(form.SaveAsAction->isEnabled());
    EXPECT_EQ(form.StatusText->text(), "0 bytes");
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
    // Qt reports no change when the current item is selected again, so the group's own entry is
    // chosen in between, such as 10 for 12. An equal node count afterwards shows that the new
    // scene replaced the old one and was not added to it.
    Choose(form, id - 2);
    Choose(form, id);
    EXPECT_EQ(form.VrmlFile->NodeCount(), nodes);
    // Geometrical figures places its copies at random each time.
    if (id != 22) {
      EXPECT_EQ(Pane(form), first);
    }
  }
}

// Side files are short texts: whatever else stands in one's place is named
// in the message, with the reason below it, and read no further.
TEST_F(FormTest, ABadSideFileIsReportedAndLeavesPaneAndRunAsTheyWere)
{
  namespace fs = std::filesystem;
  WriteSideFiles();
  // Turns a maker into one that first removes the good file from WriteSideFiles, so that a
  // directory, link or pipe can take its name. With an empty maker the file is simply missing. The
  // resize cases do without it, as they enlarge the existing file.
  const auto replace = [](void (*make)(const std::string&)) {
    return [make](const std::string& path) {
      fs::remove(path);
      make(path);
    };
  };
  struct Case {
    int Before;
    int Bad;
    std::string File;
    std::function<void(const std::string&)> Make;
    std::string Reason;
  };
  // /dev/zero has no end, and opening a pipe without a writer blocks, so reading either one would
  // hang the test instead of failing it. The last two rows test the size limit far beyond it and
  // by a single byte; resize_file extends the file without writing its contents.
  const Case cases[] = {
      {2, 20, "examlpe3.txt", replace([](const std::string&) {}), "No such file or directory"},
      {0, 102, "vrml102.wrl", replace([](const std::string&) {}), "No such file or directory"},
      {2, 21, "examlpe3.inc", replace([](const std::string& p) { fs::create_directory(p); }), "Not a regular file"},
      {2, 0, "examlpe1.txt", replace([](const std::string& p) { fs::create_symlink("/dev/zero", p); }),
       "Not a regular file"},
      {12, 1, "examlpe1.inc", replace([](const std::string& p) { ::mkfifo(p.c_str(), 0600); }), "Not a regular file"},
      {2, 10, "examlpe2.txt", [](const std::string& p) { fs::resize_file(p, 1536ull << 20); }, "Larger than 4 MiB"},
      {2, 11, "examlpe2.inc", [](const std::string& p) { fs::resize_file(p, LargestReadFile + 1); },
       "Larger than 4 MiB"},
  };
  // A file made bad stays bad for the later rows, so the order of the cases matters: entry 0
  // serves as Before in the second row and loses its file in the fourth. Entry 101 must stay good
  // throughout, as each round ends with it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    errors.Messages.clear();
    errors.Details.clear();
    c.Make(folder.Path() + c.File);
    Choose(form, c.Before);
    // Pane and Run are recorded after the good choice and compared after the bad one. Before
    // covers both states of Run: entry 0 leaves it disabled, 2 and 12 enable it.
    const std::string shown = Pane(form);
    const bool run = form.Button1->isEnabled();

    // The global has to be put back on the failing path as well.
    KelVrmlA::VrmlLineBreak = "\n";
    Choose(form, c.Bad);
    EXPECT_EQ(errors.Messages, std::vector<std::string>{"Cannot open file " + folder.Path() + c.File});
    EXPECT_EQ(errors.Details, std::vector<std::string>{c.Reason});
    EXPECT_EQ(Pane(form), shown);
    EXPECT_EQ(form.Button1->isEnabled(), run);
    EXPECT_EQ(KelVrmlA::VrmlLineBreak, "");

    // The next choice works as usual.
    Choose(form, 101);
    EXPECT_EQ(Pane(form), SideTextInPane("vrml101.wrl"));
    EXPECT_TRUE(form.Button1->isEnabled());
    // Still the one message from the bad choice: the good choice after it added none.
    EXPECT_EQ(errors.Messages.size(), 1u);
  }
}

TEST(ApplicationErrorHandling, AnExceptionLeavingAnEventHandlerIsShownAndTheProgramGoesOn)
{
  // Throws straight out of event(), below any code of the window, so only the application object's
  // event delivery can catch it. Other event types go on to QObject.
  struct Thrower : QObject {
    bool event(QEvent* event) override
    {
      if (event->type() == QEvent::User) throw EFOpenError("/nowhere/examlpe1.txt");
      return QObject::event(event);
    }
  } thrower;
  ShownErrors errors;
  // Both ways of delivery are tried, and each must give one message. A sent event stays the
  // caller's and can live on the stack; a posted one belongs to Qt's queue, which deletes it, so
  // it must come from new.
  QEvent sent(QEvent::User);
  QCoreApplication::sendEvent(&thrower, &sent);
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(errors.Messages, std::vector<std::string>(2, "Cannot open file /nowhere/examlpe1.txt"));
}

// How many pixels differ between two pictures of the window in the band
// just around a control, where its focus is shown.
int ChangedAround(const QImage& before, const QImage& after, const QWidget& control, const QWidget& window)
{
  // The control less 3 pixels on each side. What changes inside it, such as a text cursor or a
  // selection, is not counted as a sign of focus.
  const QRect inner(control.mapTo(&window, QPoint(3, 3)), control.size() - QSize(6, 6));
  // Growing by 7 reaches 4 pixels beyond the control's edge. For a 100 x 25 button inner is 94 x
  // 19 and outer 108 x 33, which leaves a band of 1778 pixels.
  const QRect outer = inner.adjusted(-7, -7, 7, 7);
  int changed = 0;
  // Widget coordinates index the pictures directly, so this relies on a scale of 1. Points outside
  // the window are skipped by asking before alone, so both pictures must have the same size.
  for (int y = outer.top(); y <= outer.bottom(); ++y)
    for (int x = outer.left(); x <= outer.right(); ++x)
      if (!inner.contains(x, y) && before.valid(x, y) && before.pixel(x, y) != after.pixel(x, y)) ++changed;
  return changed;
}

TEST_F(FormTest, TabShowsWhichControlHasTheFocus)
{
  WriteSideFiles();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // A scene entry enables Run. Tab passes over a disabled button, and the order below would not
  // hold.
  Choose(form, 2);
  form.TreeView1->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.TreeView1->hasFocus(); }));

  // Tab goes from the tree to the pane to Run and back to the tree.
  QWidget* const order[] = {form.Memo1, form.Button1, form.TreeView1};
  QWidget* previous = form.TreeView1;
  for (QWidget* next : order) {
    SCOPED_TRACE(next->metaObject()->className());
    // Gives pending repaints time to finish, so that the two pictures differ by the change of
    // focus and not by late drawing.
    QTest::qWait(50);
    const QImage before = form.grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }));
    QTest::qWait(50);
    const QImage after = form.grab().toImage();
    EXPECT_GT(ChangedAround(before, after, *next, form), 20) << "gaining the focus changed nothing on screen";
    EXPECT_GT(ChangedAround(before, after, *previous, form), 20) << "losing the focus changed nothing on screen";
    previous = next;
  }
}

TEST_F(FormTest, DescriptionsWrapTheirParagraphsAndListingsKeepTheirLines)
{
  const std::string paragraph =
      "A paragraph stored as one line that is far longer than the pane is wide, so the pane has to wrap it "
      "over several lines to show it whole at the default size of the window.";
  const std::string code = "  for (int i = 0; i < rows; ++i) AddQuad(surface->GetCoordIndex(), i, i + 1, i + 42, i + 41);"
                           " // a code line that is longer than the pane is wide";
  WriteFile(folder.Path() + "examlpe1.txt", "Title\n\n" + paragraph + "\n");
  WriteFile(folder.Path() + "examlpe1.inc", code + "\n" + code + "\n");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // The lines the pane shows for each line of its text.
  auto shownLines = [this] {
    std::vector<int> lines;
    // There is one block for each stored line, and its layout counts the rows it was broken into:
    // 1 means that it is not wrapped. The counts need a finished layout, hence the shown window
    // and the wait after each choice.
    for (QTextBlock block = form.Memo1->document()->begin(); block.isValid(); block = block.next())
      lines.push_back(block.layout()->lineCount());
    return lines;
  };
  Choose(form, 0);
  QTest::qWait(50);
  const auto description = shownLines();
  ASSERT_GE(description.size(), 3u);
  // Index 2 is the paragraph: the file has the title at 0 and an empty line at 1.
  EXPECT_GT(description[2], 1) << "the paragraph is not wrapped";
  EXPECT_EQ(form.Memo1->horizontalScrollBar()->maximum(), 0) << "the paragraph runs off to the side";

  Choose(form, 1);
  QTest::qWait(50);
  const auto listing = shownLines();
  ASSERT_GE(listing.size(), 2u);
  EXPECT_EQ(listing[0], 1);
  EXPECT_EQ(listing[1], 1);
  EXPECT_GT(form.Memo1->horizontalScrollBar()->maximum(), 0) << "the code line does not scroll sideways";
}

TEST_F(FormTest, WithoutOpenGLThe3DViewSaysWhyAndTheWindowGoesOn)
{
  // This test program runs where Qt has no OpenGL.
  WriteSideFiles();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Choose(form, 12);
  form.Show3DAction->trigger();
  EXPECT_EQ(form.Pages->currentWidget(), form.SceneView);
  // Lets the event loop show the 3D page, so that the attempt to use OpenGL has been made before
  // its failure is checked.
  QTest::qWait(20);
  EXPECT_TRUE(form.SceneView->OpenGLFailed());
  EXPECT_TRUE(form.SceneView->Note().startsWith("The 3D view cannot be shown: ")) << form.SceneView->Note().toStdString();
  EXPECT_TRUE(form.SceneView->Picture().isNull());
  // The scene is still read: the status line counts its nodes.
  Choose(form, 42);
  EXPECT_TRUE(SceneRead(form));
  EXPECT_GT(form.SceneView->NodeCount(), 10);
  EXPECT_EQ(Pane(form), form.VrmlFile->GetText());
  // The failure belongs in the view's own note and must not also come up as an error message.
  EXPECT_EQ(errors.Messages, std::vector<std::string>{});
  form.ShowTextAction->trigger();
  EXPECT_EQ(form.Pages->currentIndex(), 0);
}

TEST_F(FormTest, CopyTakesTheSelectionOrElseTheWholeText)
{
  WriteSideFiles();
  Choose(form, 2);
  // Without this, text left over from earlier could satisfy the check below.
  QApplication::clipboard()->clear();
  form.CopyAction->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), form.Memo1->toPlainText());
  form.Memo1->selectAll();
  QTextCursor cursor = form.Memo1->textCursor();
  // The first call drops the selection made by selectAll, and the second selects from 0 up to 15,
  // which is exactly the length of "#VRML V2.0 utf8".
  cursor.setPosition(0);
  cursor.setPosition(15, QTextCursor::KeepAnchor);
  form.Memo1->setTextCursor(cursor);
  form.CopyAction->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "#VRML V2.0 utf8");
  EXPECT_EQ(form.CopyAction->shortcut(), QKeySequence(QKeySequence::Copy));
}

TEST_F(FormTest, TheIndentedLayoutIndentsTheScenesAndSaveAsWritesIt)
{
  // The real side files are needed here, because the made-up text of WriteSideFiles is no scene
  // that could be indented.
  CopySideFiles(folder.Path());
  Choose(form, 2);
  const std::string compact = Pane(form);
  form.IndentAction->trigger();
  const std::string indented = Pane(form);
  EXPECT_NE(indented, compact);
  EXPECT_GT(std::count(indented.begin(), indented.end(), '\n'), std::count(compact.begin(), compact.end(), '\n'));
  EXPECT_NE(indented.find("\r\n  "), std::string::npos) << "no line is indented";
  // The 3D view shows the same scene.
  EXPECT_TRUE(SceneRead(form));
  const int nodes = form.SceneView->NodeCount();
  Choose(form, 1);
  Choose(form, 2);
  EXPECT_TRUE(SceneRead(form));
  EXPECT_EQ(Pane(form), indented) << "the layout is kept for the next scene";
  EXPECT_EQ(form.SceneView->NodeCount(), nodes);
  // SaveSceneAs returns the path it wrote, which need not be the name passed in, so the file is
  // read back through that result.
  EXPECT_EQ(ReadFile(form.SaveSceneAs(folder.Path() + "indented", 0)), indented);
  // A sample as the build wrote it is the program's own scene: indented too.
  Choose(form, 103);
  EXPECT_NE(Pane(form).find("\r\n  "), std::string::npos);
  EXPECT_NE(Pane(form), ReadFile(folder.Path() + "vrml103.wrl"));
  // A second trigger switches the indenting off. Entry 103 is still chosen, so the pane must
  // return to the file's exact bytes without a new choice.
  form.IndentAction->trigger();
  EXPECT_EQ(Pane(form), ReadFile(folder.Path() + "vrml103.wrl"));
  Choose(form, 2);
  EXPECT_EQ(Pane(form), compact);
}

TEST(About, NamesTheVersionTheLicenceAndTheLibrary)
{
  const std::string about = TForm2::AboutText();
  EXPECT_NE(about.find(std::string("Kel VRML Examples ") + TKelApplication::Version()), std::string::npos) << about;
  EXPECT_NE(about.find(std::string("KelVrmlA library ") + TKelApplication::LibraryVersion()), std::string::npos);
  EXPECT_NE(about.find("Licence: MIT"), std::string::npos);
}

}  // namespace
