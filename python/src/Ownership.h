#pragma once
// Who owns a node or list that Python holds.
//
// Every object of the library has one owner. A Python object made by Python
// (kelvrmla.Shape()) owns its node until the node is handed to a document or
// node; from then on the Python object only refers to it and keeps the new
// owner's Python object alive, so it never outlives the node. A node taken
// out again (group.pop()) belongs to its Python object once more.
//
// Python holds every node and list through a std::shared_ptr whose deleter,
// Custody, deletes only while Python is the owner; the custody is read
// back from the Python object with py::cast, so only pybind11's public API
// is used.

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlNode.h"
#include "WriteGuard.h"

namespace kelvrmla_python {

namespace py = pybind11;

// The deleter of every handle Python holds: the object is deleted with its
// last handle only while Python owns it.
struct Custody {
  bool python = false;
  template <class Object>
  void operator()(Object* object) const {
    if (python) delete object;
  }
};

// A handle of an object that a document or node owns.
template <class Object>
std::shared_ptr<Object> Borrowed(Object* object) {
  if (object == nullptr) return nullptr;
  return std::shared_ptr<Object>(object, Custody{false});
}

// A handle that owns a new object: what the classes' constructors return.
template <class Object, class... Args>
std::shared_ptr<Object> PythonMade(Args&&... args) {
  return std::shared_ptr<Object>(new Object(std::forward<Args>(args)...), Custody{true});
}

// `patient` lives at least as long as `nurse`: pybind11's keep_alive, for
// objects handed out other than as a function's result.
inline void KeepAlive(py::handle nurse, py::handle patient) {
  py::object kept = py::reinterpret_borrow<py::object>(patient);
  NoteHolder(nurse, patient);
  py::cpp_function forget([kept, held = nurse.ptr()](py::handle weakref) mutable {
    ForgetHolders(held);
    kept = py::object();
    weakref.dec_ref();
  });
  py::weakref(nurse, forget).release();
}

// The Python object of an object that `owner` (a Python object) owns; a new
// Python object keeps the owner alive.
template <class Object>
py::object Handed(Object* object, py::handle owner) {
  if (object == nullptr) return py::none();
  py::object handed = py::cast(Borrowed(object));
  // Only a new Python object has no other reference; one that existed got
  // its link to the owner when it was made or handed over.
  if (handed.ref_count() == 1) KeepAlive(handed, owner);
  return handed;
}

// The custody of a Python object's handle, or nullptr for an object of
// another class.
template <class Base>
Custody* CustodyOf(py::handle object, std::shared_ptr<Base>& held) {
  try {
    held = object.cast<std::shared_ptr<Base>>();
  } catch (const py::cast_error&) {
    return nullptr;
  }
  return std::get_deleter<Custody>(held);
}

// Hands the object of a Python object over to a new owner: `adopt` receives
// a unique_ptr and either takes it or throws with it still there (the object
// then stays with Python). The Python object must be of class Base; the call
// that hands it over keeps the new owner alive (KeepAlive).
template <class Base, class Adopt>
void HandOver(py::handle object, const std::string& what, Adopt adopt) {
  std::shared_ptr<Base> held;
  Custody* custody = CustodyOf<Base>(object, held);
  if (custody == nullptr) throw py::type_error(what + ": not a node of the right class");
  if (!custody->python)
    throw py::value_error(what + ": this node belongs to a document or node already; take it out first or make a new one");
  std::unique_ptr<Base> owned(held.get());
  try {
    adopt(owned);
  } catch (...) {
    if (owned) {
      static_cast<void>(owned.release());
    } else {
      custody->python = false;
    }
    throw;
  }
  if (owned) {  // not taken after all
    static_cast<void>(owned.release());
    return;
  }
  custody->python = false;
}

// Takes back an object that its owner lets go of: its Python object, if one
// exists, becomes the owner; otherwise a new one does. Returns it (None for
// no object).
template <class Base>
py::object Release(std::unique_ptr<Base> object) {
  if (!object) return py::none();
  py::object held = py::cast(Borrowed(object.get()));
  std::shared_ptr<Base> handle;
  Custody* custody = CustodyOf<Base>(held, handle);
  if (custody == nullptr) return py::none();  // not Python's kind of handle: keep deleting it here
  custody->python = true;
  static_cast<void>(object.release());
  return held;
}

// A viewpoint that add_view_all() placed: its camera is computed again from
// everything in the document each time the document is written.
class ViewAllViewpoint final : public KelVrmlA::TVrmlViewpoint {
 public:
  // Where the camera looks, in the viewer's frame, and how much room it
  // leaves around the scene's box.
  double Direction[3] = {0, 0, -1};
  double Margin = 1.05;
};

}  // namespace kelvrmla_python

namespace pybind11 {

// A node's Python class is that of its most derived bound class: the
// binding's own viewpoint class shows as a Viewpoint.
template <>
struct polymorphic_type_hook<KelVrmlA::TKelVrmlSFNode> {
  static const void* get(const KelVrmlA::TKelVrmlSFNode* source, const std::type_info*& type) {
    if (source == nullptr) return nullptr;
    if (dynamic_cast<const kelvrmla_python::ViewAllViewpoint*>(source) != nullptr) {
      type = &typeid(KelVrmlA::TVrmlViewpoint);
      return static_cast<const KelVrmlA::TVrmlViewpoint*>(source);
    }
    type = &typeid(*source);
    return dynamic_cast<const void*>(source);
  }
};

}  // namespace pybind11
