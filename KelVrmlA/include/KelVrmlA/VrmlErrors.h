#pragma once
// Exceptions of the library; what() is exactly the message.

#include <stdexcept>
#include <string>

namespace KelVrmlA {

// What every exception of the library is, so that one handler catches them
// all: catch (const KelVrmlA::EKelVrmlException& e) { e.what(); }
class EKelVrmlException {
 public:
  virtual ~EKelVrmlException() = default;
  virtual const char* what() const noexcept = 0;
};

namespace detail {
// A library exception that is also the standard exception callers may
// already catch it as (std::out_of_range for an index, and so on).
template <class StandardError>
class ErrorOf : public StandardError, public EKelVrmlException {
 public:
  using StandardError::StandardError;
  const char* what() const noexcept override { return StandardError::what(); }
};
}  // namespace detail

// The library's general error, e.g. a node that may not be a child.
class EKelVrmlError : public detail::ErrorOf<std::runtime_error> {
 public:
  using ErrorOf::ErrorOf;
};

// An index outside a list: "List index out of bounds (7)".
class EListError : public detail::ErrorOf<std::out_of_range> {
 public:
  explicit EListError(int index)
      : ErrorOf("List index out of bounds (" + std::to_string(index) + ")") {}
};

// A file that cannot be created or written, with the reason the system gave:
// "Cannot create file <path>: Permission denied".
class EFileError : public detail::ErrorOf<std::runtime_error> {
 public:
  using ErrorOf::ErrorOf;
};

}  // namespace KelVrmlA
