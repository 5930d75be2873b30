#pragma once
// A document, node or list is not changed while it is being written.
//
// Writes release the GIL, and write() calls back into Python: another thread,
// or the callback, could otherwise change what the writer is reading and
// free what it is about to read. Each write marks the Python object it
// writes; every call that may change a node, list or document first looks
// whether that object, or anything that holds it, is marked, and raises
// kelvrmla.Error if so. Reads stay allowed.

#include <pybind11/pybind11.h>

namespace kelvrmla_python {

namespace py = pybind11;

// Marks `written` (a Document or a node) for as long as it lives; made and
// destroyed with the GIL held, around the part that releases it.
class BeingWritten {
 public:
  explicit BeingWritten(py::handle written);
  ~BeingWritten();
  BeingWritten(const BeingWritten&) = delete;
  BeingWritten& operator=(const BeingWritten&) = delete;

 private:
  PyObject* written_;
};

// `held` belongs to `holder` (a node or list to the node or document that
// owns it) until `held` dies: the links the check follows up to a document.
void NoteHolder(py::handle held, py::handle holder);
void ForgetHolders(PyObject* held);

// Raises kelvrmla.Error if `object` or anything that holds it is being
// written: for a getter about to make what it returns.
void RefuseChangeWhileWritten(py::handle object);

// Puts the check in front of every method and property setter of the
// module's nodes, lists and Document that may change them (all but those
// that only read). Called once every class is bound.
void GuardChanges(py::module_& module);

}  // namespace kelvrmla_python
