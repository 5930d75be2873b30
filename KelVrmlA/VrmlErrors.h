#pragma once
// Exceptions of the library; what() is exactly the message.

#include <stdexcept>
#include <string>

namespace KelVrmlA {

// The library's general error, e.g. a node that may not be a child.
class EKelVrmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An index outside a list: "List index out of bounds (7)".
class EListError : public std::out_of_range {
 public:
  explicit EListError(int index)
      : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}
};

// A file that cannot be created or written: "Cannot create file <path>".
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws EListError unless 0 <= index < count.
inline void CheckListIndex(int index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) throw EListError(index);
}

}  // namespace KelVrmlA
