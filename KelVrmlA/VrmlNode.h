#pragma once
// Node base classes: what every node shares, and the owned children list.

#include <memory>
#include <string>
#include <vector>

#include "KelVrmlA/VrmlWriter.h"

namespace KelVrmlA {

namespace detail {
// What every Get... getter does: create the object on the first call, then
// hand out the same one.
template <class Object, class... Args>
Object* CreatedOnce(std::unique_ptr<Object>& owner, Args... args) {
  if (!owner) owner = std::make_unique<Object>(args...);
  return owner.get();
}
}  // namespace detail

class TKelVrmlSFNode {
 public:
  TKelVrmlSFNode() = default;
  virtual ~TKelVrmlSFNode() = default;
  TKelVrmlSFNode(const TKelVrmlSFNode&) = delete;
  TKelVrmlSFNode& operator=(const TKelVrmlSFNode&) = delete;

  // When not empty, the node's whole text, e.g. "USE green".
  std::string RawText;
  // The VRML keyword, set by each class's constructor.
  std::string NodeType;
  // Whether a grouping node's AddChild accepts this node.
  bool ValidChild = true;
  // Written as "DEF <name> " in front of the node when not empty.
  std::string DefName;

  // The node's complete text.
  std::string GetText() const;
  // The text of the node's own fields.
  std::string GetFieldsText() const;
  virtual void SetRawText(const std::string& text);
  void SetNodeType(const std::string& keyword);

  // GetText and GetFieldsText append through these, so that a whole scene
  // is written into one buffer.
  virtual void AppendText(VrmlWriter& out) const;
  virtual void AppendFieldsText(VrmlWriter& out) const;
};

class TKelVrmlMFNode : public TKelVrmlSFNode {
 public:
  TKelVrmlMFNode() = default;
  ~TKelVrmlMFNode() override;

  // Appends the node and returns its index. A node whose ValidChild is false
  // (or no node) is refused with EKelVrmlError and stays with the caller,
  // whatever node class the caller's pointer holds.
  template <class Node>
  int AddChild(std::unique_ptr<Node>&& node) {
    CheckChild(node.get());
    return Adopt(std::move(node));
  }
  TKelVrmlSFNode* GetChild(int index) const;
  int ChildCount() const { return static_cast<int>(children_.size()); }
  std::string GetChildrenText() const;

  void AppendText(VrmlWriter& out) const override;
  void AppendChildrenText(VrmlWriter& out) const;

 protected:
  // Adds a node that a factory just made and returns it for configuring.
  template <class Node>
  Node* AddNew() {
    auto node = std::make_unique<Node>();
    Node* handle = node.get();
    AddChild(std::move(node));
    return handle;
  }

 private:
  static void CheckChild(const TKelVrmlSFNode* node);
  int Adopt(std::unique_ptr<TKelVrmlSFNode> node);

  std::vector<std::unique_ptr<TKelVrmlSFNode>> children_;
};

}  // namespace KelVrmlA
