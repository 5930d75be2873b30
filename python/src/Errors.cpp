// The library's exceptions as Python exceptions with the library's message:
// kelvrmla.Error for all of them, kelvrmla.FileError (also an OSError) for
// files, kelvrmla.ListError (also an IndexError) for list indexes.

#include "Bindings.h"
#include "KelVrmlA/VrmlErrors.h"

namespace kelvrmla_python {

using namespace KelVrmlA;

namespace {

// Made once, when the module is imported; Python keeps them alive after.
PyObject* error = nullptr;
PyObject* fileError = nullptr;
PyObject* listError = nullptr;

PyObject* NewError(py::module_& module, const char* name, PyObject* bases, const char* doc) {
  const std::string qualified = std::string("kelvrmla.") + name;
  PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
  if (type == nullptr) throw py::error_already_set();
  module.add_object(name, py::handle(type));
  return type;
}

}  // namespace

void BindErrors(py::module_& module) {
  error = NewError(module, "Error", PyExc_Exception,
                   "What the library refuses, with its message: a number that is not finite in a\n"
                   "document, a name that is not a VRML name, a node that may not be a child, ...");
  py::tuple fileBases = py::make_tuple(py::handle(error), py::handle(PyExc_OSError));
  fileError = NewError(module, "FileError", fileBases.ptr(),
                       "A file that cannot be created or written, with the system's reason:\n"
                       "'Cannot create file <path>: Permission denied'.");
  py::tuple listBases = py::make_tuple(py::handle(error), py::handle(PyExc_IndexError));
  listError = NewError(module, "ListError", listBases.ptr(),
                       "An index outside a list: 'List index out of bounds (7)'.");

  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const EFileError& e) {
      // OSError's own constructor would read the message as errno and text.
      PyErr_SetObject(fileError, py::str(e.what()).ptr());
    } catch (const EListError& e) {
      PyErr_SetString(listError, e.what());
    } catch (const EKelVrmlException& e) {
      PyErr_SetString(error, e.what());
    }
  });
}

}  // namespace kelvrmla_python
