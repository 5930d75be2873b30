#pragma once
// The one way this library puts text into a file by name.

#include <string>
#include <type_traits>
#include <utility>

#include "KelVrmlA/VrmlSink.h"

namespace KelVrmlA {

// What a save calls to write the content: any callable taking a TVrmlSink&,
// referred to (not copied) for the length of the call.
class TVrmlWriteCallback {
 public:
  template <class Callable,
            class = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, TVrmlWriteCallback>>>
  TVrmlWriteCallback(Callable&& callable)  // NOLINT: converts like std::function
      : callable_(const_cast<void*>(static_cast<const void*>(&callable))),
        call_([](void* target, TVrmlSink& sink) {
          (*static_cast<std::remove_reference_t<Callable>*>(target))(sink);
        }) {}
  void operator()(TVrmlSink& sink) const { call_(callable_, sink); }

 private:
  void* callable_;
  void (*call_)(void*, TVrmlSink&);
};

// Calls `write` with a sink that leads to `path`, and makes the result the
// file's content only once `write` has returned: the old file is kept byte for
// byte when `write` throws or a write fails. Failures throw EFileError naming
// the path and the reason ("Cannot create file <path>: <reason>", "Cannot
// write file <path>: <reason>"); the first failed write throws at once,
// through `write`.
//
// A path that holds a NUL character is refused ("Cannot create file
// scene.wrl\0.x3d: a path cannot hold a NUL character"), not cut short.
//
// A save refuses, with "Permission denied" and the old file untouched, what
// the system would refuse a shell's `>`: a file the process may not write
// (root keeps root's rights); and in a sticky folder that everyone may write
// to, such as /tmp, a symbolic link (at any hop) that neither the process nor
// the folder's owner owns, and a FIFO or file there that someone else owns.
//
// What the path names decides what happens:
// - a regular file is replaced by a new one written beside it, synced to disk
//   before it takes the name; it keeps the old file's permission bits, and its
//   owner and group where the process may set them, else its group where the
//   process may set that, and its access ACL and extended attributes (all
//   the process sees but security.*, which the system sets for each file).
//   A file with several hard links is replaced under this name only: the
//   other names keep the old text. Where an attribute cannot be read or given
//   to the new file, or the name is a mount point (a file bind-mounted there,
//   as /etc/hosts in a container), which no rename replaces, the file is
//   written in place as below.
// - a regular file that cannot be replaced (its folder is read-only to the
//   process, or a sticky folder keeps others from removing it) or that is
//   reached through another process's descriptor (/proc/PID/fd/N) is written
//   in place: the new text is held until complete (in memory, else in an
//   unnamed file in $TMPDIR, whose failures name it: "Cannot create a
//   temporary file in $TMPDIR (/srv/tmp) for <path>: <reason>"), its room
//   reserved so that a full disk fails the save first, then it overwrites the
//   old text and the file is cut to size. While it overwrites, the save
//   holds a write lock on the whole file (fcntl F_OFD_SETLKW): another save
//   of the file, or a program that locks it so, waits for it, and the file
//   ends holding one whole text, never parts of two.
//   Owner, group and mode stay. A crash in the middle of that write can leave
//   the file partly written: apart from text streamed into a device, a FIFO
//   or the process's own descriptor, the only case where a save can.
// - a symbolic link (or a chain of them) stays; the file it finally leads to
//   is replaced, or created if the link dangles.
// - a device, FIFO or socket is written in place, never replaced, and opened
//   only once `write` hands over the first text; a path to one of the
//   process's own descriptors (/dev/stdout, /dev/fd/N) is written through that
//   descriptor, at its offset, a regular file's only once the text is
//   complete. A reader that has gone is the file error "Broken pipe", never
//   the signal SIGPIPE that would end the process.
// - nothing: a new file with mode 0666 less the umask.
//
// What a killed save can leave behind: a temporary ".<name>.kvXXXXXX" beside
// the file (or, for a text too long to hold in memory, in $TMPDIR); where the
// file system offers unnamed files (O_TMPFILE) only when killed in the
// instant between naming its complete new file and renaming it, elsewhere
// (some network and FUSE file systems) when killed at any moment. The next
// save of a file of that name there, by the user the temporary belongs to,
// removes it.
//
// Only when the folder cannot be synced after the replacement is an error
// reported for a file that has already been replaced.
void SaveFile(const std::string& path, TVrmlWriteCallback write);

}  // namespace KelVrmlA
