/*
 * Provides the base behaviour of scene nodes and of nodes with children. A child is checked by
 * CheckChild and stored by Adopt, which does no checking itself, so the check has to come first.
 * Parents own their children until TakeChild hands one back or the parent is destroyed.
 */
#include "KelVrmlA/VrmlNode.h"

#include "KelVrmlA/VrmlErrors.h"
#include "model/ListIndex.h"
#include "model/UsedName.h"

namespace KelVrmlA {

void TKelVrmlSFNode::SetRawText(const std::string& text) { RawText = text; }

void TKelVrmlSFNode::SetNodeType(const std::string& keyword) { NodeType = keyword; }

// The namespace is spelled out because the member of the same name hides the free function.
std::string_view TKelVrmlSFNode::UsedName() const { return KelVrmlA::UsedName(RawText); }

void TKelVrmlSFNode::DescribeFields(TVrmlFieldVisitor&) const {}

TKelVrmlMFNode::~TKelVrmlMFNode() {
  // Each group's children join the end of the queue before the group goes,
  // so no destructor ever finds a group still holding children.
  std::vector<std::unique_ptr<TKelVrmlSFNode>> queue = std::move(children_);
  // The size is read again on each pass since the queue grows, and an index is used because
  // push_back may move the storage. With children B, holding C, and D, the queue runs B, D, C.
  // Working through a queue keeps the stack flat however deep the nesting is.
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (auto* group = dynamic_cast<TKelVrmlMFNode*>(queue[i].get())) {
      for (auto& child : group->children_) queue.push_back(std::move(child));
      group->children_.clear();
    }
    queue[i].reset();
  }
}

// Null is tested before the flag is read. Nodes that belong inside a shape or geometry clear
// ValidChild in their constructors.
void TKelVrmlMFNode::CheckChild(const TKelVrmlSFNode* node) {
  if (node == nullptr || !node->ValidChild)
    throw EKelVrmlError("Cannot insert not valid children node into childrens.");
}

int TKelVrmlMFNode::Adopt(std::unique_ptr<TKelVrmlSFNode> node) {
  children_.push_back(std::move(node));
  return static_cast<int>(children_.size()) - 1;
}

TKelVrmlSFNode* TKelVrmlMFNode::GetChild(int index) {
  CheckListIndex(index, children_.size());
  return children_[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<TKelVrmlSFNode> TKelVrmlMFNode::TakeChild(int index) {
  CheckListIndex(index, children_.size());
  const auto at = children_.begin() + index;
  // Moved out before the erase, which would otherwise delete the child. Later children move down
  // by one index.
  std::unique_ptr<TKelVrmlSFNode> child = std::move(*at);
  children_.erase(at);
  return child;
}

const TKelVrmlSFNode* TKelVrmlMFNode::GetChild(int index) const {
  // Casting const away is harmless here, as the other overload only checks the index and reads the
  // slot.
  return const_cast<TKelVrmlMFNode*>(this)->GetChild(index);
}

}  // namespace KelVrmlA
