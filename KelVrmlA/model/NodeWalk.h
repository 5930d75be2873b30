#pragma once
// The walk over nodes that every encoding and the document check share:
// nested groups of any depth are walked with a stack of the walk's own, not
// on the call stack.

#include <string_view>
#include <vector>

#include "KelVrmlA/VrmlFields.h"
#include "KelVrmlA/VrmlNode.h"

namespace KelVrmlA {

class NodeWalk : public TVrmlFieldVisitor {
 public:
  // A whole node. `container` is the field that holds it.
  void Walk(const TKelVrmlSFNode& node, std::string_view container = "children");
  // A grouping node's children alone.
  void WalkChildren(const TKelVrmlMFNode& group);

 protected:
  // Writes or checks the node up to its children. Returns the group whose
  // children the walk takes next (then Close follows them), or nullptr when
  // the node is done. `inChildren`: the node is one of a group's children.
  virtual const TKelVrmlMFNode* Open(const TKelVrmlSFNode& node, std::string_view container, bool inChildren) = 0;
  // After a child that Open finished at once; `more`: another child follows.
  virtual void AfterChild(const TKelVrmlSFNode& /*child*/, bool /*more*/) {}
  // After a group's children; `wholeNode` is false for WalkChildren.
  virtual void Close(const TKelVrmlMFNode& group, bool wholeNode) = 0;

 private:
  struct Frame {
    const TKelVrmlMFNode* group;
    int next;
    bool wholeNode;
  };
  void Run(std::size_t base);

  std::vector<Frame> frames_;
};

}  // namespace KelVrmlA
