#pragma once
// A document, node or list is not changed while it is being written.
//
// Writes release the GIL, and write() calls back into Python: another thread,
// or the callback, could otherwise change what the writer is reading and
// free what it is about to read. Each write marks the Python object it
// writes; every call that may change a node, list or document first looks
// whether that object, or anything that holds it, is marked, and raises
// kelvrmla.Error if so. Reads stay allowed.
//
// A node or list links to what holds it when Python first sees it there
// (KeepAlive), so the check walks those links up to a document.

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
// written: for a getter about to make what it returns, and every change.
void RefuseChangeWhileWritten(py::handle object);

// The module's _refuse_change_while_written(object), which the Python side
// puts in front of every method and property setter that may change a node,
// list or document.
void BindWriteGuard(py::module_& module);

}  // namespace kelvrmla_python
