#pragma once
// The one way this library puts text into a file by name.

#include <functional>
#include <string>

#include "KelVrmlA/VrmlSink.h"

namespace KelVrmlA {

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
void SaveFile(const std::string& path, const std::function<void(TVrmlSink&)>& write);

namespace detail {
// SaveFile without the fsync calls, so that the benchmark can show what they
// cost. Not for saving files.
void SaveFileWithoutSync(const std::string& path, const std::function<void(TVrmlSink&)>& write);
}  // namespace detail

}  // namespace KelVrmlA
