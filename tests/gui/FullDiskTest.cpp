// Run on a full disk keeps the old file and says why. The disk is a tiny
// file system mounted in a mount namespace of a child process, which runs the
// window part of this test program there.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "f_Main/f_Main.h"

using namespace guitest;
namespace fs = std::filesystem;

namespace {

constexpr const char* DiskVariable = "KEL_TEST_FULL_DISK";
constexpr int CannotMount = 77;

TEST(RunOnAFullDisk, KeepsTheOldFileAndSaysWhy)
{
  ScratchFolder folder("full-disk");
  const std::string disk = folder.Path() + "disk";
  fs::create_directory(disk);
  // A user namespace gives a normal user the right to mount there.
  const std::string unshare = geteuid() == 0 ? "unshare -m" : "unshare -r -m";
  const std::string command =
      "env " + std::string(DiskVariable) + "='" + disk + "' " + unshare +
      " sh -c 'mount -t tmpfs -o size=64k tmpfs \"$0\" || exit " + std::to_string(CannotMount) +
      "; exec \"$1\" --gtest_also_run_disabled_tests --gtest_filter=RunOnAFullDisk.DISABLED_InTheMountedDisk' '" +
      disk + "' '" + fs::read_symlink("/proc/self/exe").string() + "' > '" + folder.Path() + "output' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = ReadFile(folder.Path() + "output");
  if (WIFEXITED(status) && WEXITSTATUS(status) == CannotMount)
    GTEST_SKIP() << "no right to mount a small file system here: " << output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

// The part inside the mount namespace; run only by the test above.
TEST(RunOnAFullDisk, DISABLED_InTheMountedDisk)
{
  const char* diskValue = getenv(DiskVariable);
  ASSERT_NE(diskValue, nullptr);
  const std::string disk = std::string(diskValue) + "/";
  const std::string oldScene = "#VRML V2.0 utf8\r\n# the scene of the last Run\r\n";
  WriteFile(disk + "vrml2.wrl", oldScene);
  {
    std::ofstream filler(disk + "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }

  ShownErrors errors;
  TForm2 form;
  form.ExeDir = form.SideFileDir = disk;
  Choose(form, 2);
  form.Button1->click();

  EXPECT_EQ(errors.Messages, std::vector<std::string>{"Cannot create file " + disk + "vrml2.wrl"});
  EXPECT_EQ(errors.Details, std::vector<std::string>{"No space left on device"});
  EXPECT_EQ(ReadFile(disk + "vrml2.wrl"), oldScene);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(disk)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "vrml2.wrl"})) << "a temporary file was left behind";
}

}  // namespace
