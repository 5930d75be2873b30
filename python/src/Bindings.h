#pragma once
// The parts of the module, each adding its classes and functions to it.

#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlOptions.h"

namespace kelvrmla_python {

namespace py = pybind11;

void BindErrors(py::module_& module);
// The encodings and the process-wide settings.
void BindSettings(py::module_& module);
void BindLists(py::module_& module);
void BindNodes(py::module_& module);
void BindDocument(py::module_& module);
// The loops of colormap().
void BindColors(py::module_& module);

// The precision keyword: None gives the fewest digits that read back as the
// same float (the library's kFloat32Exact), else 1 to 17 significant digits.
int PrecisionOf(py::handle precision);
// A written text as str: the library's texts are bytes, and any that are
// not UTF-8 survive as surrogates.
py::str Decoded(const std::string& text);

// Write options from the keywords of text(), save() and write(): encoding is
// None (VRML 2.0), an Encoding or one of "wrl", "x3dv", "x3d" in any case;
// wrong values raise ValueError or TypeError naming the keyword.
KelVrmlA::TVrmlWriteOptions WriteOptions(py::handle precision, py::handle indent, py::handle encoding,
                                         py::handle lineBreak);
// The same for the texts of single nodes and lists: no indent, no line break.
KelVrmlA::TVrmlWriteOptions WriteOptions(py::handle precision, py::handle encoding);

// --- Nodes ---------------------------------------------------------------------

// Every node `root` holds, itself first: its children of any depth and the
// nodes in its fields (a geometry's of every kind), in no promised order.
std::vector<const KelVrmlA::TKelVrmlSFNode*> NodesWithin(const KelVrmlA::TKelVrmlSFNode& root);

// A copy of the node and everything it holds, children included; lists
// read in place are copied.
std::unique_ptr<KelVrmlA::TKelVrmlSFNode> CloneNode(const KelVrmlA::TKelVrmlSFNode& node);

// A node of the same class as `node` whose whole text is "USE <name>".
std::unique_ptr<KelVrmlA::TKelVrmlSFNode> UseOf(const KelVrmlA::TKelVrmlSFNode& node, const std::string& name);

// Hands a node that Python owns to `adopt` (see Ownership.h), refusing what
// is no node and a node that would come to hold `owner`; the node's Python
// object keeps `holder`, the owner's, alive.
void HandOverChild(py::handle node, py::handle holder, const KelVrmlA::TKelVrmlSFNode* owner, const std::string& what,
                   const std::function<void(std::unique_ptr<KelVrmlA::TKelVrmlSFNode>&)>& adopt);

// The Python object of a node that `owner`'s object owns.
py::object HandedNode(KelVrmlA::TKelVrmlSFNode* node, py::handle owner);
// The node of a Python object; TypeError naming `what` for anything else.
const KelVrmlA::TKelVrmlSFNode& NodeOf(py::handle node, const std::string& what);

// Where a Python index falls among `count` children or root nodes (IndexError
// outside them), and the indexes a slice selects.
int ChildIndex(py::ssize_t index, int count);
std::vector<int> SliceIndexes(const py::slice& slice, int count);

}  // namespace kelvrmla_python
