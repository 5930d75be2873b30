#pragma once
// The parts of the module, each adding its classes and functions to it.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "KelVrmlA/VrmlOptions.h"

namespace kelvrmla_python {

namespace py = pybind11;

void BindErrors(py::module_& module);
// The encodings and the process-wide settings.
void BindSettings(py::module_& module);
void BindLists(py::module_& module);
void BindNodes(py::module_& module);
void BindDocument(py::module_& module);

// The precision keyword: None gives the fewest digits that read back as the
// same float (the library's kFloat32Exact), else 1 to 17 significant digits.
int PrecisionOf(py::handle precision);
// Write options from the keywords of text(), save() and write(): encoding is
// None (VRML 2.0), an Encoding or one of "wrl", "x3dv", "x3d"; wrong values
// raise ValueError.
// A written text as str: the library's texts are bytes, and any that are
// not UTF-8 survive as surrogates.
py::str Decoded(const std::string& text);

KelVrmlA::TVrmlWriteOptions WriteOptions(py::handle precision, int indent, const py::object& encoding,
                                         const std::optional<std::string>& lineBreak);

}  // namespace kelvrmla_python
