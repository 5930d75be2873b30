#pragma once
// Filling the library's lists from arrays, for the list classes and for the
// node fields that hold lists.

#include <pybind11/pybind11.h>

#include <string_view>

#include "KelVrmlA/VrmlValues.h"

namespace kelvrmla_python {

namespace py = pybind11;

// The whole list becomes the array's numbers, read in place (see Arrays.h).
void AssignArray(KelVrmlA::TKelVRMLMFInt32& list, py::handle values, std::string_view what);
void AssignArray(KelVrmlA::TKelVRMLMFFloat& list, py::handle values, std::string_view what);
void AssignArray(KelVrmlA::TKelVRMLMFColor& list, py::handle values, std::string_view what);
void AssignArray(KelVrmlA::TKelVrmlMFVec3F& list, py::handle values, std::string_view what);
// A str is one item; any other iterable gives one item per element, each a
// str. Wrong values raise TypeError naming `what`.
void AssignStrings(KelVrmlA::TKelVRMLMFString& list, py::handle values, std::string_view what);

}  // namespace kelvrmla_python
