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
// byte when `write` throws or a write fails, and a save that is killed leaves
// no temporary file behind. Failures throw EFileError naming the path and the
// reason ("Cannot create file <path>: <reason>", "Cannot write file <path>:
// <reason>"); the first failed write throws at once, through `write`.
//
// What the path names decides what happens:
// - a regular file is replaced by a new one written beside it, synced to disk
//   before it takes the name; it keeps the old file's permission bits, and its
//   owner and group where the process may set them. A file with several hard
//   links is replaced under this name only: the other names keep the old text.
// - a symbolic link (or a chain of them) stays; the file it finally leads to
//   is replaced, or created if the link dangles.
// - a device, FIFO or socket is written in place, never replaced; a path to
//   one of the process's own descriptors (/dev/stdout, /dev/fd/N) is written
//   through that descriptor, at its offset.
// - nothing: a new file with mode 0666 less the umask.
// Only when the folder cannot be synced after the replacement is an error
// reported for a file that has already been replaced.
void SaveFile(const std::string& path, TVrmlWriteCallback write);

}  // namespace KelVrmlA
