#pragma once
// SaveFile without the fsync calls, so that the benchmark can show what they
// cost. Not for saving files.

#include <string>

#include "KelVrmlA/VrmlSave.h"

namespace KelVrmlA::detail {

void SaveFileWithoutSync(const std::string& path, TVrmlWriteCallback write);

}  // namespace KelVrmlA::detail
