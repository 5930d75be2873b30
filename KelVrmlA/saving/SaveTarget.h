#pragma once
// Private to the library: where a save goes once the links its path holds are
// followed, and whether the caller may write there.

#include <sys/stat.h>

#include <string>

#include "saving/SaveFiles.h"

namespace KelVrmlA::detail {

struct SaveTarget {
  enum class Way {
    Replace,        // a new file written beside the name, then renamed over it
    Rewrite,        // a regular file written in place from its start, then cut to size
    WriteAtOffset,  // a regular file this process has open: written at the descriptor's offset
    Stream,         // a device, FIFO or socket, written in place as the text comes
  };
  Way way = Way::Replace;
  FileDescriptor folder;  // holds `name`; opened with O_PATH
  std::string name;
  bool exists = false;
  bool throughProc = false;  // `name` is a link in /proc that only the kernel can follow
  int ownDescriptor = -1;    // the process's own descriptor that `name` stands for
  struct stat status {};     // of what the name leads to, when it exists
};

// Follows the links in `path` and checks what it leads to, as the kernel
// would for a shell's `>`: throws EFileError "Cannot create file <path>:
// <reason>" where that would be refused.
SaveTarget FindSaveTarget(const std::string& path);

}  // namespace KelVrmlA::detail
