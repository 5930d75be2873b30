// The window as installed: the program in <prefix>/bin and its side files in
// <prefix>/share/kel_vrml_test/. The test puts a copy of this test program
// into such a layout and runs the window part there: Run writes into the
// user's cache folder, root's too (root may write into bin, but a file there
// would belong to no package), and so does another user.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "KelVrmlA/VrmlFormat.h"
#include "TestViewer.h"
#include "f_Main/KelMemo.h"
#include "f_Main/f_Main.h"

using namespace guitest;
namespace fs = std::filesystem;

namespace {

constexpr const char* PrefixVariable = "KEL_TEST_INSTALLED_PREFIX";
const std::string InstalledDescription = "A description from the installed share folder.\n";

// Makes the folder writable again when the test ends, so that it can be removed.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) { fs::permissions(path_, fs::perms(0555)); }
  ~ReadOnlyFolder() { fs::permissions(path_, fs::perms(0755)); }

 private:
  std::string path_;
};

TEST(InstalledProgram, ReadsItsSideFilesFromShareAndRunWritesIntoTheUserCacheFolderWhoeverRunsIt)
{
  ScratchFolder folder("installed");
  const std::string prefix = fs::canonical(folder.Path()).string() + "/";
  const std::string bin = prefix + "bin/", share = prefix + "share/kel_vrml_test/";
  fs::create_directories(bin);
  fs::create_directories(share);
  CopySideFiles(share);
  WriteFile(share + "examlpe1.txt", InstalledDescription);
  fs::copy_file("/proc/self/exe", bin + "kel_gui_tests");
  fs::permissions(prefix, fs::perms(0755));
  const ReadOnlyFolder readOnlyBin(bin);

  struct Case {
    std::string Home;
    std::string AsUser;
  };
  std::vector<Case> cases = {{"home-self/", ""}};
  if (geteuid() == 0) cases.push_back({"home-nobody/", "setpriv --reuid=65534 --regid=65534 --clear-groups -- "});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Home);
    const std::string home = prefix + c.Home;
    fs::create_directories(home);
    fs::permissions(home, fs::perms(0777));
    const std::string command = "env " + std::string(PrefixVariable) + "='" + prefix + "' HOME='" + home +
                                "' XDG_CACHE_HOME='" + home + ".cache' QT_QPA_PLATFORM=offscreen " + c.AsUser + "'" +
                                bin + "kel_gui_tests' --gtest_also_run_disabled_tests" +
                                " --gtest_filter='InstalledProgramRun.DISABLED_*' > '" + prefix + "output' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(prefix + "output");

    const std::string cache = home + ".cache/kel_vrml_test/";
    const std::string written = ReadFile(cache + "vrml2.wrl");
    EXPECT_EQ(written.rfind("#VRML V2.0 utf8\r\n", 0), 0u) << written.substr(0, 80);
    // The sphere's texture goes along, so that the viewer finds it.
    EXPECT_EQ(ReadFile(cache + "kel_logo2.gif"), ReadFile(share + "kel_logo2.gif"));
    EXPECT_FALSE(Exists(bin + "vrml2.wrl"));
  }
}

// The part that runs inside the layout; run only by the test above.
TEST(InstalledProgramRun, DISABLED_InTheLayout)
{
  const char* prefixValue = getenv(PrefixVariable);
  ASSERT_NE(prefixValue, nullptr);
  const std::string prefix = prefixValue;
  ShownErrors errors;
  TForm2 form;
  EXPECT_EQ(form.ExeDir, prefix + "bin/");
  EXPECT_EQ(form.SideFileDir, prefix + "share/kel_vrml_test/");

  Choose(form, 0);
  EXPECT_EQ(form.Memo1->Bytes(), KelVrmlA::WithCrLf(InstalledDescription));

  Choose(form, 2);
  QTimer release;
  QObject::connect(&release, &QTimer::timeout, [] {
    if (testviewer::Started("vrml2.wrl")) testviewer::Release("vrml2.wrl");
  });
  release.start(20);
  form.Button1->click();

  const std::string expected = std::string(getenv("XDG_CACHE_HOME")) + "/kel_vrml_test/vrml2.wrl";
  EXPECT_EQ(errors.Messages, std::vector<std::string>{});
  EXPECT_EQ(testviewer::StartedWith("vrml2.wrl"), expected);
  EXPECT_EQ(ReadFile(expected), form.Memo1->Bytes());
}

}  // namespace
