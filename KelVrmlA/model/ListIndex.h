#pragma once
// The one index check of the library's lists, children and root nodes.

#include <cstddef>

#include "KelVrmlA/VrmlErrors.h"

namespace KelVrmlA {

// Throws EListError ("List index out of bounds (7)") unless 0 <= index < count.
inline void CheckListIndex(int index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) throw EListError(index);
}

}  // namespace KelVrmlA
