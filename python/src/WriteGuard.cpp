#include "WriteGuard.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KelVrmlA/VrmlErrors.h"

namespace kelvrmla_python {

namespace {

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

// Whether `object` is being written or belongs to something that is, up to
// its document.
bool InWrite(PyObject* object) {
  const auto& written = Written();
  const auto& holders = Holders();
  std::vector<PyObject*> pending{object};
  std::unordered_set<PyObject*> seen;
  while (!pending.empty()) {
    PyObject* at = pending.back();
    pending.pop_back();
    if (!seen.insert(at).second) continue;
    if (written.contains(at)) return true;
    for (auto [link, end] = holders.equal_range(at); link != end; ++link) pending.push_back(link->second);
  }
  return false;
}

}  // namespace

void NoteHolder(py::handle held, py::handle holder) { Holders().emplace(held.ptr(), holder.ptr()); }

void ForgetHolders(PyObject* held) { Holders().erase(held); }

void RefuseChangeWhileWritten(py::handle object) {
  if (Written().empty() || !InWrite(object.ptr())) return;
  const std::string type = py::str(py::type::of(object).attr("__name__"));
  throw KelVrmlA::EKelVrmlError("Cannot change a " + type + " while it is being written");
}

BeingWritten::BeingWritten(py::handle written) : written_(written.ptr()) { ++Written()[written_]; }

BeingWritten::~BeingWritten() {
  auto& written = Written();
  if (--written[written_] == 0) written.erase(written_);
}

void BindWriteGuard(py::module_& module) {
  module.def("_refuse_change_while_written", &RefuseChangeWhileWritten, py::arg("object"),
             "Raises kelvrmla.Error if the object, or the document or node that holds it,\n"
             "is being written: what every changing method calls first.");
}

}  // namespace kelvrmla_python
