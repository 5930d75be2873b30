#include "WriteGuard.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KelVrmlA/VrmlErrors.h"

namespace kelvrmla_python {

namespace {

using Impl = py::handle (*)(py::detail::function_call&);

// What is being written, and how many writes of it run. Read and changed
// only with the GIL held.
std::unordered_map<PyObject*, int>& Written() {
  static auto* written = new std::unordered_map<PyObject*, int>;
  return *written;
}

// What holds each Python object that KeepAlive linked to its owner.
std::unordered_multimap<PyObject*, PyObject*>& Holders() {
  static auto* holders = new std::unordered_multimap<PyObject*, PyObject*>;
  return *holders;
}

// The function each guarded call goes on to.
std::unordered_map<const py::detail::function_record*, Impl>& Guarded() {
  static auto* guarded = new std::unordered_map<const py::detail::function_record*, Impl>;
  return *guarded;
}

// Whether `object` is being written or belongs to something that is: a node
// or list keeps the Python object of what holds it alive (NoteHolder, or
// pybind11's keep-alive patients), up to its document.
bool InWrite(PyObject* object) {
  const auto& written = Written();
  const auto& patients = py::detail::get_internals().patients;
  std::vector<PyObject*> pending{object};
  std::unordered_set<PyObject*> seen;
  while (!pending.empty()) {
    PyObject* at = pending.back();
    pending.pop_back();
    if (!seen.insert(at).second) continue;
    if (written.contains(at)) return true;
    if (const auto holders = patients.find(at); holders != patients.end())
      pending.insert(pending.end(), holders->second.begin(), holders->second.end());
    for (auto [held, holder] = Holders().equal_range(at); held != holder; ++held) pending.push_back(held->second);
  }
  return false;
}

void Refuse(py::handle object) {
  const std::string type = py::str(py::type::of(object).attr("__name__"));
  throw KelVrmlA::EKelVrmlError("Cannot change a " + type + " while it is being written");
}

py::handle GuardedCall(py::detail::function_call& call) {
  if (!Written().empty() && !call.args.empty() && InWrite(call.args[0].ptr())) Refuse(call.args[0]);
  return Guarded().at(&call.func)(call);
}

// The record pybind11 keeps for a function it made, or nullptr.
py::detail::function_record* RecordOf(py::handle function) {
  const py::handle cfunction = py::detail::get_function(function);
  if (!cfunction || !PyCFunction_Check(cfunction.ptr())) return nullptr;
  PyObject* self = PyCFunction_GET_SELF(cfunction.ptr());
  if (self == nullptr || !PyCapsule_CheckExact(self)) return nullptr;
  const auto capsule = py::reinterpret_borrow<py::capsule>(self);
  if (!py::detail::is_function_record_capsule(capsule)) return nullptr;
  return capsule.get_pointer<py::detail::function_record>();
}

void Guard(py::handle function) {
  for (py::detail::function_record* record = RecordOf(function); record != nullptr; record = record->next) {
    if (record->impl == &GuardedCall) continue;
    Guarded()[record] = record->impl;
    record->impl = &GuardedCall;
  }
}

// Methods that only read: the rest may change what they are called on.
bool OnlyReads(std::string_view name) {
  static constexpr std::string_view kReads[] = {"text",     "fields_text", "children_text", "fields",
                                                "to_numpy", "to_list",     "bounds",        "check",
                                                "save",     "write",       "index",         "is_borrowed", "_views"};
  if (name.starts_with("find_")) return true;
  if (name.starts_with("__")) return name != "__setitem__" && name != "__delitem__";
  for (const std::string_view read : kReads)
    if (name == read) return true;
  return false;
}

void GuardClass(py::handle cls) {
  const py::dict attributes = cls.attr("__dict__");
  for (const auto& [key, value] : attributes) {
    const std::string name = py::str(key);
    if (PyObject_TypeCheck(value.ptr(), &PyProperty_Type)) {
      // Getters that make what they return refuse by themselves.
      const py::object setter = value.attr("fset");
      if (!setter.is_none()) Guard(setter);
      continue;
    }
    const py::detail::function_record* record = RecordOf(value);
    if (record != nullptr && record->is_method && !record->is_constructor && !OnlyReads(name))
      Guard(value);
  }
}

}  // namespace

void NoteHolder(py::handle held, py::handle holder) { Holders().emplace(held.ptr(), holder.ptr()); }

void ForgetHolders(PyObject* held) { Holders().erase(held); }

void RefuseChangeWhileWritten(py::handle object) {
  if (!Written().empty() && InWrite(object.ptr())) Refuse(object);
}

BeingWritten::BeingWritten(py::handle written) : written_(written.ptr()) { ++Written()[written_]; }

BeingWritten::~BeingWritten() {
  auto& written = Written();
  if (--written[written_] == 0) written.erase(written_);
}

void GuardChanges(py::module_& module) {
  const py::object roots = py::make_tuple(module.attr("Node"), module.attr("ValueList"), module.attr("Document"));
  for (const auto& [name, value] : py::dict(module.attr("__dict__"))) {
    if (PyType_Check(value.ptr()) && PyObject_IsSubclass(value.ptr(), roots.ptr()) == 1) GuardClass(value);
  }
}

}  // namespace kelvrmla_python
