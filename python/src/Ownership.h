#pragma once
// Who owns a node or list that Python holds.
//
// Every object of the library has one owner. A Python object made by Python
// (kelvrmla.Shape()) owns its node until the node is handed to a document or
// grouping node; from then on the Python object only refers to it and keeps
// the new owner's Python object alive, so it never outlives the node. Nodes
// are never destroyed while a Python object refers to them: where the model
// replaces one (Geometry.normal, the lists held in optional fields), a
// Python object of the old one takes it over.
//
// pybind11 keeps the owning std::unique_ptr (the holder) inside the Python
// object; every class here has single inheritance from a polymorphic base,
// so the holder of any class is a pointer to the base at the same address.

#include <pybind11/pybind11.h>

#include <memory>
#include <new>
#include <string>

namespace kelvrmla_python {

namespace py = pybind11;

template <class Base>
class PythonOwned {
 public:
  // The object `held` refers to, if Python owns it; nullptr when a document
  // or node owns it already.
  static Base* Find(py::handle held) {
    auto* instance = reinterpret_cast<py::detail::instance*>(held.ptr());
    const py::detail::value_and_holder holder = instance->get_value_and_holder();
    if (!instance->owned || !holder.holder_constructed()) return nullptr;
    return holder.template holder<std::unique_ptr<Base>>().get();
  }

  // Hands the object over to a new owner: `adopt` receives a unique_ptr and
  // may throw, leaving the object with Python. Afterwards `held` keeps
  // `owner` alive.
  template <class Adopt>
  static void Transfer(py::handle held, py::handle owner, const char* what, Adopt adopt) {
    auto* instance = reinterpret_cast<py::detail::instance*>(held.ptr());
    py::detail::value_and_holder holder = instance->get_value_and_holder();
    if (!instance->owned || !holder.holder_constructed())
      throw py::value_error(std::string(what) +
                            ": this node belongs to a document or node already; make a new one");
    auto& owning = holder.template holder<std::unique_ptr<Base>>();
    std::unique_ptr<Base> object(owning.release());
    try {
      adopt(object);
    } catch (...) {
      if (object) owning.reset(object.release());
      throw;
    }
    if (object) {  // not taken after all
      owning.reset(object.release());
      return;
    }
    owning.~unique_ptr<Base>();
    holder.set_holder_constructed(false);
    instance->owned = false;
    py::detail::keep_alive_impl(held, owner);
  }

  // Takes back an object that its owner lets go of: a Python object that
  // refers to it becomes its owner; without one it is destroyed here.
  static void Release(std::unique_ptr<Base> object) {
    if (!object) return;
    auto& instances = py::detail::get_internals().registered_instances;
    const auto range = instances.equal_range(static_cast<void*>(object.get()));
    for (auto it = range.first; it != range.second; ++it) {
      py::detail::instance* instance = it->second;
      py::detail::value_and_holder holder = instance->get_value_and_holder();
      if (holder.holder_constructed()) continue;
      new (&holder.template holder<std::unique_ptr<Base>>()) std::unique_ptr<Base>(object.release());
      holder.set_holder_constructed(true);
      instance->owned = true;
      return;
    }
  }
};

}  // namespace kelvrmla_python
