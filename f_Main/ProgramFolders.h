#pragma once
// Where the examples window finds its side files and where Run writes. In the
// build tree both are the executable's own folder; an installed program
// reads <prefix>/share/kel_vrml_test/ and Run writes into the user's cache
// folder, whoever runs it: a file in <prefix>/bin would belong to no package.

#include <string>

// The folder of the running executable, with its trailing "/".
std::string ExecutableFolder();

// exeDir/../share/kel_vrml_test/ where that exists, else exeDir.
std::string SideFileFolder(const std::string& exeDir);

// Whether the program in exeDir is installed: its side files are in the
// share folder beside its bin folder.
bool IsInstalled(const std::string& exeDir);

// $XDG_CACHE_HOME/kel_vrml_test/, by default ~/.cache/kel_vrml_test/.
std::string UserCacheFolder();

// Where Run writes fileName: for an installed program into the user's
// cache folder, which is made as needed; in the build tree into exeDir, or
// into the cache folder where the user may not write exeDir. Throws
// EFCreateError for the file when the cache folder cannot be made.
std::string RunFilePath(const std::string& exeDir, const std::string& fileName);
