#pragma once
// Where the examples window finds its side files and where Run writes. In the
// build tree both are the executable's own folder; an installed program
// reads <prefix>/share/kel_vrml_test/ and, as the user cannot write to
// <prefix>/bin, Run writes into the user's cache folder.

#include <string>

// The folder of the running executable, with its trailing "/".
std::string ExecutableFolder();

// exeDir/../share/kel_vrml_test/ where that exists, else exeDir.
std::string SideFileFolder(const std::string& exeDir);

// $XDG_CACHE_HOME/kel_vrml_test/, by default ~/.cache/kel_vrml_test/.
std::string UserCacheFolder();

// Where Run writes fileName: into exeDir where the user may write there,
// else into the user's cache folder, which is made as needed. Throws
// EFCreateError for the file when that folder cannot be made.
std::string RunFilePath(const std::string& exeDir, const std::string& fileName);
