// The extension module kelvrmla._kelvrmla: the library's model. The package
// kelvrmla adds the calls for common jobs on top.

#include "Bindings.h"
#include "WriteGuard.h"

PYBIND11_MODULE(_kelvrmla, module) {
  using namespace kelvrmla_python;
  module.doc() = "The KelVrmlA scene model: nodes, value lists and the document.";
  // Types first: the signatures of later functions name them.
  BindErrors(module);
  BindSettings(module);
  BindLists(module);
  BindNodes(module);
  BindDocument(module);
  BindColors(module);
  BindWriteGuard(module);
}
