#pragma once
// Node base classes: what every node shares, and the owned children list.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KelVrmlA/VrmlOptions.h"

namespace KelVrmlA {

class TVrmlFieldVisitor;

// A field object that exists only once asked for: Get makes it on the first
// call (from the given initial values) and hands out the same one after;
// Find reads it without making it, nullptr while it does not exist.
template <class Object>
class OnDemand {
 public:
  template <class... Initial>
  Object* Get(Initial... initial) {
    if (!object_) object_ = std::make_unique<Object>(initial...);
    return object_.get();
  }
  const Object* Find() const { return object_.get(); }
  // Puts `object` in place of the one held (nullptr: none, as at first) and
  // hands the old one back.
  std::unique_ptr<Object> Replace(std::unique_ptr<Object> object) {
    object_.swap(object);
    return object;
  }

 private:
  std::unique_ptr<Object> object_;
};

class TKelVrmlMFNode;

// What a node is, for writers that treat each kind of node in its own way.
// Custom: a node of the base classes, given its keyword and fields by a
// caller (or its raw text).
enum class TVrmlNodeKind : std::uint8_t {
  Custom,
  Shape,
  Appearance,
  Material,
  Texture,
  Geometry,
  Coordinate,
  Color,
  FontStyle,
  Text,
  Group,
  Transform,
  Anchor,
  Viewpoint,
  Background,
};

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

  // The node's complete text, nested nodes of any depth included, in the
  // encoding and layout the options ask for (VRML 2.0 unless they say
  // otherwise). Unlike a document, a single node's text is not checked.
  std::string GetText(const TVrmlWriteOptions& options = {}) const;
  // The same text appended to `text`.
  void AppendText(std::string& text, const TVrmlWriteOptions& options = {}) const;
  // The text of the node's own fields.
  std::string GetFieldsText(const TVrmlWriteOptions& options = {}) const;
  virtual void SetRawText(const std::string& text);
  void SetNodeType(const std::string& keyword);

  // Tells the node's own fields to `visitor`, in the order they are written.
  // Each node class describes what it holds here, once, for every encoding.
  virtual void DescribeFields(TVrmlFieldVisitor& visitor) const;

  // The node as a grouping node, or nullptr.
  virtual const TKelVrmlMFNode* AsGroup() const { return nullptr; }
  virtual TVrmlNodeKind NodeKind() const { return TVrmlNodeKind::Custom; }
  // The name a raw text "USE name" refers to (the node before it in the
  // document with that DefName); empty for any other node.
  std::string_view UsedName() const;
};

class TKelVrmlMFNode : public TKelVrmlSFNode {
 public:
  TKelVrmlMFNode() = default;
  // Destroys children first to last, and nested groups of any depth without
  // nesting calls.
  ~TKelVrmlMFNode() override;

  // Appends the node and returns its index. A node whose ValidChild is false
  // (or no node) is refused with EKelVrmlError and stays with the caller,
  // whatever node class the caller's pointer holds.
  template <class Node>
  int AddChild(std::unique_ptr<Node>&& node) {
    CheckChild(node.get());
    return Adopt(std::move(node));
  }
  TKelVrmlSFNode* GetChild(int index);
  const TKelVrmlSFNode* GetChild(int index) const;
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // Removes the child at `index` and hands it to the caller; the children
  // after it move up. An index outside the children throws EListError.
  std::unique_ptr<TKelVrmlSFNode> TakeChild(int index);
  // "children[...]" alone, as the node's text holds it.
  std::string GetChildrenText(const TVrmlWriteOptions& options = {}) const;

  const TKelVrmlMFNode* AsGroup() const override { return this; }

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
