/*
 * Turns nodes into text and keeps the children of grouping nodes. The text getters create a writer
 * and append into it, and grouping nodes pass that same writer down to each child, so the whole
 * tree is written in one recursive walk. Subclasses supply their part by overriding
 * AppendFieldsText.
 */
#include "KelVrmlA/VrmlNode.h"

#include "KelVrmlA/VrmlErrors.h"

namespace KelVrmlA {

std::string TKelVrmlSFNode::GetText() const { return TextOf(*this); }

std::string TKelVrmlSFNode::GetFieldsText() const {
  VrmlWriter out;
  AppendFieldsText(out);
  return out.TakeText();
}

void TKelVrmlSFNode::SetRawText(const std::string& text) { RawText = text; }

void TKelVrmlSFNode::SetNodeType(const std::string& keyword) { NodeType = keyword; }

void TKelVrmlSFNode::AppendText(VrmlWriter& out) const {
  // Raw text replaces everything, the DEF prefix and the fields included.
  if (!RawText.empty()) {
    out.Put(RawText);
    return;
  }
  if (!DefName.empty()) {
    out.Put("DEF ");
    out.Put(DefName);
    out.Put(' ');
  }
  out.Put(VrmlLineBreak);
  out.Put(NodeType);
  out.Put('{');
  AppendFieldsText(out);
  out.Put(VrmlLineBreak);
  out.Put('}');
}

void TKelVrmlSFNode::AppendFieldsText(VrmlWriter&) const {}

TKelVrmlMFNode::~TKelVrmlMFNode() {
  // Reset explicitly because the vector's own destructor promises no order.
  for (auto& child : children_) child.reset();  // first to last
}

void TKelVrmlMFNode::CheckChild(const TKelVrmlSFNode* node) {
  // Null is tested first, since ValidChild cannot be read without a node.
  if (node == nullptr || !node->ValidChild)
    throw EKelVrmlError("Cannot insert not valid children node into childrens.");
}

int TKelVrmlMFNode::Adopt(std::unique_ptr<TKelVrmlSFNode> node) {
  children_.push_back(std::move(node));
  // The index is that of the node just added: the first child gets 1 - 1 = 0.
  return static_cast<int>(children_.size()) - 1;
}

TKelVrmlSFNode* TKelVrmlMFNode::GetChild(int index) const {
  // Checked while still an int: cast first, -1 would become a huge position.
  CheckListIndex(index, children_.size());
  return children_[static_cast<std::size_t>(index)].get();
}

std::string TKelVrmlMFNode::GetChildrenText() const {
  VrmlWriter out;
  AppendChildrenText(out);
  return out.TakeText();
}

void TKelVrmlMFNode::AppendText(VrmlWriter& out) const {
  if (!RawText.empty()) {
    out.Put(RawText);
    return;
  }
  // Unlike a leaf node, the line break stands before the DEF prefix.
  out.Put(VrmlLineBreak);
  if (!DefName.empty()) {
    out.Put("DEF ");
    out.Put(DefName);
    out.Put(' ');
  }
  out.Put(NodeType);
  out.Put('{');
  // Children come before the node's own fields, so a Transform's translation follows its children
  // list.
  AppendChildrenText(out);
  AppendFieldsText(out);
  out.Put(VrmlLineBreak);
  out.Put('}');
}

void TKelVrmlMFNode::AppendChildrenText(VrmlWriter& out) const {
  // An empty list is still written, as "children[" and "]" with a line break between.
  out.Put(VrmlLineBreak);
  out.Put("children[");
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const TKelVrmlSFNode& child = *children_[i];
    child.AppendText(out);
    // A raw text such as "USE axis" would otherwise run into the next
    // child's keyword ("USE axisShape{}"), which readers take as one name.
    if (!child.RawText.empty() && i + 1 < children_.size()) out.Put(' ');
    out.Checkpoint();
  }
  out.Put(VrmlLineBreak);
  out.Put(']');
}

}  // namespace KelVrmlA
