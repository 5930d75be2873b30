// Run: the pane's bytes go to vrml<id>.wrl in ExeDir, the desktop's default
// application for model/vrml (the test viewer script) opens it, and the
// window keeps handling events until that application has ended.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "KelVrmlA/KelVrmlA.h"
#include "TestViewer.h"
#include "f_Main/KelMemo.h"
#include "f_Main/SceneView.h"
#include "f_Main/f_Main.h"

using namespace guitest;

namespace {

// The test body calls Run synchronously and gets no control back until the viewer ends. What has
// to happen meanwhile goes into onTick, which the window's own timer calls from the event loop
// that Run keeps going.
class RunTest : public testing::Test {
 protected:
  void SetUp() override
  {
    // The log is not part of the fixture, so entries of an earlier test would upset the tests that
    // expect an empty log.
    testviewer::ClearLog();
    UseExeDir(folder.Path());
    // A timer of the window: it fires only while the window handles events.
    auto* ticker = new QTimer(&form);
    QObject::connect(ticker, &QTimer::timeout, [this] {
      ++ticks;
      // The count goes up first, so onTick sees ticks of at least 1. The check is needed because
      // calling an empty std::function throws.
      if (onTick) onTick();
    });
    ticker->start(10);
  }

  void TearDown() override
  {
    // onTick may refer to local variables of the test body, which are gone by now, so no later
    // tick may call it.
    onTick = nullptr;
    // Viewers still open would outlive their log folder.
    std::vector<std::string> open;
    // "started-" has 8 characters, so the entry "started-vrml2.wrl" gives the name "vrml2.wrl".
    for (const std::string& entry : testviewer::Log())
      if (entry.rfind("started-", 0) == 0 && !testviewer::Ended(entry.substr(8))) open.push_back(entry.substr(8));
    for (const std::string& name : open) testviewer::Release(name);
    // All viewers are released before the first wait, so they can end side by side. Each is given
    // at most 200 times 10 ms, 2 seconds; after that the teardown goes on without a failure.
    for (const std::string& name : open)
      for (int i = 0; i < 200 && !testviewer::Ended(name); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // exeDir must end with "/", because file names are appended to it directly.
  void UseExeDir(const std::string& exeDir)
  {
    std::filesystem::create_directories(exeDir);
    CopySideFiles(exeDir);
    form.ExeDir = form.SideFileDir = exeDir;
  }

  // Releases the viewer of name a few ticks after it has started; returns
  // the tick of the release through releasedAt.
  std::function<void()> ReleaseAfterStart(const std::string& name, int& releasedAt)
  {
    // The closure goes into onTick and runs once per tick; mutable lets it keep its own count. If
    // the viewer is first seen started at tick 7, the count reaches 3 at tick 9, and releasedAt
    // becomes 9. A releasedAt other than 0 also marks the release as done, so it happens once. The
    // caller's variable must live as long as onTick holds the closure.
    return [this, name, &releasedAt, seenStarted = 0]() mutable {
      if (releasedAt || !testviewer::Started(name) || ++seenStarted < 3) return;
      testviewer::Release(name);
      releasedAt = ticks;
    };
  }

  // The order of these members matters: the folder and the error collector are made before the
  // window and destroyed after it, so the window has both for its whole life.
  ScratchFolder folder;
  ShownErrors errors;
  TForm2 form;
  int ticks = 0;
  std::function<void()> onTick;
};

TEST_F(RunTest, WritesThePaneBytesStartsTheViewerWithThePathAndWaitsUntilItEnds)
{
  struct Case {
    int ExampleId;
    std::string Folder;  // inside the temporary folder; only the name is formatted
    bool EnterKey;       // Run is the default button
  };
  // Bytes that are not UTF-8 and lone line breaks: Run writes back the pane's
  // bytes with CR LF, never a decoded copy.
  const std::string sample = "#VRML V2.0 utf8\n# caf\xE9 \xFF\rShape { geometry Box {} }\n";
  // The lone LF after "utf8" and the lone CR after \xFF each become one CR LF, while the bytes
  // \xE9 and \xFF stay as they are.
  const std::string sampleWritten = "#VRML V2.0 utf8\r\n# caf\xE9 \xFF\r\nShape { geometry Box {} }\r\n";

  // The second folder name holds a space and printf conversions, so a path that was formatted or
  // split on its way to the viewer would no longer equal the expected one.
  for (const Case& c : {Case{2, "scene/", false}, Case{101, "sample %d%s/", true}}) {
    SCOPED_TRACE(c.ExampleId);
    testviewer::ClearLog();
    UseExeDir(folder.Path() + c.Folder);
    const std::string name = "vrml" + std::to_string(c.ExampleId) + ".wrl";
    const std::string path = form.ExeDir + name;
    // This must come before Choose: for 101 the pane shows the file found on disk. For 2 the pane
    // shows the built text, and the 100000 bytes would leave a tail if Run did not truncate the
    // file.
    if (c.ExampleId == 101) WriteFile(path, sample);
    else WriteFile(path, std::string(100000, 'x'));  // an older, longer file is replaced

    Choose(form, c.ExampleId);
    const std::string shown = form.Memo1->Bytes();
    ASSERT_EQ(shown, c.ExampleId == 101 ? sampleWritten : form.VrmlFile->GetText());
    ASSERT_TRUE(form.Button1->isEnabled());

    int releasedAt = 0;
    onTick = ReleaseAfterStart(name, releasedAt);
    // Either way the call returns only when Run does, so the whole wait lies between setting and
    // clearing onTick.
    if (c.EnterKey) QTest::keyClick(form.TreeView1, Qt::Key_Return);
    else form.Button1->click();
    onTick = nullptr;

    // Only a tick during the click can set releasedAt, so a value above 0 shows that the event
    // loop ran while Run waited.
    EXPECT_GT(releasedAt, 0) << "the window's timer did not run during the wait";
    EXPECT_TRUE(testviewer::Ended(name)) << "Run returned before the viewer ended";
    EXPECT_EQ(testviewer::StartedWith(name), path);
    EXPECT_EQ(ReadFile(path), shown);
    EXPECT_EQ(testviewer::Seen(name), shown);
    EXPECT_EQ(form.Memo1->Bytes(), shown);
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_EQ(errors.Messages, std::vector<std::string>{});
  }
}

// The outer Run opens vrml101.wrl, and the inner one, started from the outer's event loop, opens
// vrml2.wrl. The outer viewer is made to end first, yet the outer Run sits below the inner one on
// the call stack and can return only after it.
TEST_F(RunTest, ASecondRunDuringTheWaitNestsAndTheFirstResumesAfterIt)
{
  std::vector<std::string> events;
  bool innerClicked = false, outerReleased = false, innerReleased = false;
  onTick = [&] {
    if (!innerClicked && testviewer::Started("vrml101.wrl")) {
      innerClicked = true;
      // The inner click gets an event of its own. Made directly in onTick, it would block inside
      // the ticker's timeout, and Qt does not fire a timer again while its handler is still
      // running, so the steps below would never come.
      QTimer::singleShot(0, &form, [&] {
        Choose(form, 2);
        form.Button1->click();
        events.push_back("inner Run returned");
      });
    }
    // The outer viewer ends while the inner Run still waits.
    if (!outerReleased && testviewer::Started("vrml2.wrl")) {
      outerReleased = true;
      testviewer::Release("vrml101.wrl");
    }
    if (outerReleased && !innerReleased && testviewer::Ended("vrml101.wrl")) {
      innerReleased = true;
      events.push_back("outer viewer ended");
      // The 100 ms leave the outer Run time to notice its viewer's end while the inner one still
      // waits.
      QTimer::singleShot(100, [] { testviewer::Release("vrml2.wrl"); });
    }
  };
  Choose(form, 101);
  form.Button1->click();
  events.push_back("outer Run returned");

  EXPECT_EQ(events, (std::vector<std::string>{"outer viewer ended", "inner Run returned", "outer Run returned"}));
  EXPECT_TRUE(testviewer::Ended("vrml2.wrl"));
  EXPECT_EQ(ReadFile(form.ExeDir + "vrml2.wrl"), form.VrmlFile->GetText());
  // Choosing entry 2 during the wait must not change the path that the outer Run had passed on.
  EXPECT_EQ(testviewer::StartedWith("vrml101.wrl"), form.ExeDir + "vrml101.wrl");
  EXPECT_EQ(errors.Messages, std::vector<std::string>{});
}

// Sets an environment variable while it lives.
class ScopedVariable {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; string literals do.
  ScopedVariable(const char* name, const std::string& value) : name_(name)
  {
    // The old value is copied before setenv, which may overwrite or invalidate the string that
    // getenv returned.
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable()
  {
    // A variable that was not set is removed again rather than left as an empty string, which
    // programs can tell apart.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(RunTest, WhereTheProgramFolderIsNotWritableRunWritesIntoTheUserCacheFolder)
{
  // Nobody may write below a plain file, root included.
  WriteFile(folder.Path() + "plain-file", "");
  const ScopedVariable cache("XDG_CACHE_HOME", folder.Path() + "home/.cache");
  Choose(form, 2);
  // Only ExeDir moves, and only after Choose; SideFileDir still points at the folder with the side
  // files.
  form.ExeDir = folder.Path() + "plain-file/";
  const std::string expected = folder.Path() + "home/.cache/kel_vrml_test/vrml2.wrl";

  int releasedAt = 0;
  onTick = ReleaseAfterStart("vrml2.wrl", releasedAt);
  form.Button1->click();
  onTick = nullptr;

  EXPECT_EQ(errors.Messages, std::vector<std::string>{});
  EXPECT_EQ(ReadFile(expected), form.Memo1->Bytes());
  EXPECT_EQ(testviewer::StartedWith("vrml2.wrl"), expected);
  EXPECT_TRUE(testviewer::Ended("vrml2.wrl"));
}

TEST_F(RunTest, AFileThatCannotBeCreatedIsReportedWithTheReasonAndStartsNothing)
{
  WriteFile(folder.Path() + "plain-file", "");
  std::filesystem::create_directories(folder.Path() + "writable/vrml2.wrl");
  struct Case {
    std::string ExeDir;
    std::string CacheHome;
    std::string Path;    // named in the message
    std::string Reason;  // the message box's detail
  };
  // The cache folder is a fallback for a folder that cannot be written, not for a name that is
  // taken. So the first case names the cache path, the last one tried, and the second names the
  // path in ExeDir although its cache folder could be used.
  const Case cases[] = {
      // Neither the program folder nor the cache folder can be written.
      {"plain-file/", "plain-file/cache", "plain-file/cache/kel_vrml_test/vrml2.wrl", "Not a directory"},
      // A folder of the file's name is in the way.
      {"writable/", "cache", "writable/vrml2.wrl", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    errors.Messages.clear();
    errors.Details.clear();
    const ScopedVariable cache("XDG_CACHE_HOME", folder.Path() + c.CacheHome);
    Choose(form, 2);
    form.ExeDir = folder.Path() + c.ExeDir;
    const std::string shown = form.Memo1->Bytes();

    form.Button1->click();
    EXPECT_EQ(errors.Messages, std::vector<std::string>{"Cannot create file " + folder.Path() + c.Path});
    EXPECT_EQ(errors.Details, std::vector<std::string>{c.Reason});
    EXPECT_EQ(form.Memo1->Bytes(), shown);
    EXPECT_TRUE(form.Button1->isEnabled());
  }
  // A viewer started by mistake would run as a separate process, so it gets time to write its log
  // entry before the log is checked.
  QTest::qWait(300);
  EXPECT_EQ(testviewer::Log(), std::vector<std::string>{});
}

TEST_F(RunTest, AViewerThatFailsAtOnceIsReportedWithItsNameAndStatus)
{
  testviewer::FailWith("vrml12.wrl", 3);
  Choose(form, 12);
  // No release is needed here: the viewer ends by itself with status 3, which lets the click
  // return.
  form.Button1->click();

  EXPECT_TRUE(testviewer::Ended("vrml12.wrl"));
  EXPECT_EQ(errors.Messages, std::vector<std::string>{"kel-test-viewer exited with status 3 while opening " +
                                                      form.ExeDir + "vrml12.wrl."});
}

TEST_F(RunTest, AViewerThatCannotBeStartedIsReportedWithItsNameThePathAndTheReason)
{
  testviewer::NeedsTerminal needsTerminal;
  // With PATH reduced to the scratch folder, GIO finds no terminal program in which to start the
  // viewer.
  const ScopedVariable noTerminals("PATH", folder.Path());
  Choose(form, 42);
  form.Button1->click();

  ASSERT_EQ(errors.Messages.size(), 1u);
  const std::string lead = "Cannot start kel-test-viewer to open " + form.ExeDir + "vrml42.wrl: ";
  // The text after the lead comes from GIO and may vary, so the test only asks that there is some.
  EXPECT_EQ(errors.Messages[0].substr(0, lead.size()), lead);
  EXPECT_GT(errors.Messages[0].size(), lead.size()) << "GIO's own text is missing";
  EXPECT_EQ(testviewer::Log(), std::vector<std::string>{});
}

TEST_F(RunTest, WithoutAVrmlViewerItNamesOneToInstallAndShowsThe3DView)
{
  // Only the text editor is left, which GIO would offer for the file.
  testviewer::Uninstalled noViewer;
  Choose(form, 12);
  const int ticksBefore = ticks;
  form.Button1->click();

  // The ticker needs the event loop, so an unchanged count shows that Run came back without
  // waiting. This has to be checked before SceneRead and qWait below, which handle events.
  EXPECT_EQ(ticks, ticksBefore) << "Run handled events, so it waited";
  EXPECT_EQ(errors.Messages, std::vector<std::string>{TForm2::NoViewerMessage("vrml12.wrl")});
  EXPECT_EQ(errors.Messages[0],
            "No VRML viewer is installed to open vrml12.wrl: no application declares a VRML or X3D type "
            "(model/vrml, x-world/x-vrml, model/x3d+vrml, model/x3d+xml). Install view3dscene (sudo apt install "
            "view3dscene) to open scenes in a viewer; the 3D view of this window shows the scene meanwhile.");
  EXPECT_EQ(form.Pages->currentWidget(), form.SceneView);
  EXPECT_TRUE(SceneRead(form));
  EXPECT_GT(form.SceneView->NodeCount(), 10);
  EXPECT_FALSE(Exists(form.ExeDir + "vrml12.wrl")) << "a file was written for no viewer";
  QTest::qWait(300);
  EXPECT_EQ(testviewer::Log(), std::vector<std::string>{}) << "the text editor was started";
}

TEST_F(RunTest, ClosingTheWindowDuringTheWaitEndsTheProgram)
{
  bool runReturned = false, closed = false;
  // Qt quits the application when its last visible window closes, so the window must be shown for
  // close to end exec.
  form.show();
  // The click is queued so that Run starts inside the exec call below, as it does in the real
  // program. Run has to give up its wait when the window closes, or exec could not return.
  QTimer::singleShot(0, &form, [&] {
    Choose(form, 2);
    form.Button1->click();
    runReturned = true;
  });
  onTick = [&] {
    if (!closed && testviewer::Started("vrml2.wrl")) {
      closed = true;
      form.close();
    }
  };
  QElapsedTimer clock;
  clock.start();
  QCoreApplication::exec();

  EXPECT_TRUE(closed);
  EXPECT_TRUE(runReturned);
  // The viewer is still open at this point; TearDown releases it.
  EXPECT_FALSE(testviewer::Ended("vrml2.wrl")) << "the wait went on until the viewer ended";
  EXPECT_LT(clock.elapsed(), 5000);
}

}  // namespace
