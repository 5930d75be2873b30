/*
 * Works out the program's folders from the executable's place and the environment. Folders are
 * joined to file names as plain text, so exeDir must come with its trailing "/". Whether the
 * program counts as installed follows from SideFileFolder giving something other than exeDir.
 */
#include "f_Main/ProgramFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "f_Main/TextFiles.h"

namespace fs = std::filesystem;

namespace {

std::string HomeFolder()
{
  // An empty HOME counts as unset; the password database comes next, then "/".
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : "/";
}

}  // namespace

std::string ExecutableFolder()
{
  std::error_code error;
  const auto exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  return exe.parent_path().string() + "/";
}

std::string SideFileFolder(const std::string& exeDir)
{
  std::error_code error;
  // canonical fails when the folder does not exist and resolves ".." and links otherwise:
  // "/usr/bin/" gives /usr/share/kel_vrml_test.
  const fs::path installed = fs::canonical(exeDir + "../share/kel_vrml_test", error);
  return !error && fs::is_directory(installed, error) ? installed.string() + "/" : exeDir;
}

bool IsInstalled(const std::string& exeDir)
{
  return SideFileFolder(exeDir) != exeDir;
}

std::string UserCacheFolder()
{
  // XDG_CACHE_HOME counts only when it is an absolute path.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const std::string base = cache && *cache == '/' ? cache : HomeFolder() + "/.cache";
  return base + "/kel_vrml_test/";
}

std::string RunFilePath(const std::string& exeDir, const std::string& fileName)
{
  if (!IsInstalled(exeDir) && access(exeDir.c_str(), W_OK) == 0) return exeDir + fileName;
  const std::string folder = UserCacheFolder();
  std::error_code error;
  // A folder that already exists is no error here.
  fs::create_directories(folder, error);
  if (error) throw EFCreateError(folder + fileName, error.message());
  return folder + fileName;
}
