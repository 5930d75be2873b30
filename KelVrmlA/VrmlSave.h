#pragma once
// The one way this library puts text into a file by name.

#include <functional>
#include <string>

#include "KelVrmlA/VrmlSink.h"

namespace KelVrmlA {

// Calls `write` with a sink that leads to `path`, and makes the result the
// file's content only once `write` has returned: the old file is kept as it
// was when `write` throws or a write fails. Failures throw EFileError naming
// the path and the reason ("Cannot create file <path>: <reason>", "Cannot
// write file <path>: <reason>").
void SaveFile(const std::string& path, const std::function<void(TVrmlSink&)>& write);

}  // namespace KelVrmlA
