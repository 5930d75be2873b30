// Copies of nodes for copy.deepcopy, and the nodes Document.use() makes:
// every class of the library copied field by field, children without
// recursion.

#include <utility>
#include <vector>

#include "Bindings.h"
#include "KelVrmlA/KelVrmlA.h"
#include "Ownership.h"
#include "Values.h"

namespace kelvrmla_python {

using namespace KelVrmlA;

namespace {

// AddRange adds to what a list holds, so these overloads count on a target that is still empty, as
// in a node just built. The string list is assigned whole instead.
void CopyList(const TKelVRMLMFInt32& from, TKelVRMLMFInt32& to) { to.AddRange(from.Values()); }
void CopyList(const TKelVRMLMFFloat& from, TKelVRMLMFFloat& to) { to.AddRange(from.Values()); }
void CopyList(const TKelVRMLMFString& from, TKelVRMLMFString& to) { to.Strings = from.Strings; }

// Flattens the items into one run of numbers and adds them in a single call: (1, 2, 3) and (4, 5,
// 6) become 1, 2, 3, 4, 5, 6. The result is a buffer of its own, so the copy does not depend on
// the source's storage.
template <class List>
void CopyTriples(const List& from, List& to) {
  std::vector<double> numbers;
  numbers.reserve(3 * static_cast<std::size_t>(from.Count()));
  for (int i = 0; i < from.Count(); ++i) {
    const Triple item = ToTuple(from.ValueAt(i));
    numbers.insert(numbers.end(), item.begin(), item.end());
  }
  to.AddRange(numbers);
}
void CopyList(const TKelVRMLMFColor& from, TKelVRMLMFColor& to) { CopyTriples(from, to); }
void CopyList(const TKelVrmlMFVec3F& from, TKelVrmlMFVec3F& to) { CopyTriples(from, to); }

// A list made on demand: copied when the source has it.
template <class List, class Node>
void CopyMade(const Node& from, Node& to, const List* (Node::*find)() const, List* (Node::*get)()) {
  // The find method only looks, while the get method makes the list. Asking the copy for its list
  // only when the source has one keeps "no list" distinct from "empty list".
  if (const List* list = (from.*find)()) CopyList(*list, *(to.*get)());
}

// A list a caller may assign.
template <class List>
std::unique_ptr<List> CopyOwned(const std::unique_ptr<List>& list) {
  // Null stays null and an empty list becomes a new empty list, so the copy does not gain a field
  // that the source left unset.
  if (!list) return nullptr;
  auto copy = std::make_unique<List>();
  CopyList(*list, *copy);
  return copy;
}

// Gives the copy a value of its own, so changing one node later leaves the other alone; an unset
// value stays null.
template <class Value>
std::unique_ptr<Value> CopyValue(const std::unique_ptr<Value>& value) {
  return value ? std::make_unique<Value>(*value) : nullptr;
}

template <class Value, class Node>
void CopyMadeValue(const Node& from, Node& to, const Value* (Node::*find)() const, Value* (Node::*get)()) {
  // Same rule as CopyMade, for a single value: the copy's value is made only when the source has
  // one, then overwritten by assignment.
  if (const Value* value = (from.*find)()) *(to.*get)() = *value;
}

// A node held in a field: cloned (a field never nests deeply).
template <class Object, class Node>
void CopyNodeField(const Node& from, Node& to, const Object* (Node::*find)() const,
                   std::unique_ptr<Object> (Node::*set)(std::unique_ptr<Object>)) {
  const Object* held = (from.*find)();
  if (held == nullptr) return;
  // CloneNode returns the base type, and the cast below turns it back into Object. That requires
  // Object's class to be in the list in CopyFields, because an unlisted class comes back as a bare
  // TKelVrmlSFNode. Whatever the setter returns is dropped.
  std::unique_ptr<TKelVrmlSFNode> copy = CloneNode(*held);
  (to.*set)(std::unique_ptr<Object>(static_cast<Object*>(copy.release())));
}

// Copies only the bounding box that the grouping classes share. Children are left to CloneNode,
// which attaches them without recursion.
void CopyGrouping(const TKelVRMLMFNode1& from, TKelVRMLMFNode1& to) {
  to.BBoxCenter = CopyValue(from.BBoxCenter);
  to.BBoxSize = CopyValue(from.BBoxSize);
}

// Shared by both viewpoint overloads of CopyOf, so a new viewpoint field needs copying in one
// place only.
void CopyViewpoint(const TVrmlViewpoint& from, TVrmlViewpoint& to) {
  to.Jump = from.Jump;
  to.FieldOfView = from.FieldOfView;
  to.Description = from.Description;
  CopyMadeValue(from, to, &TVrmlViewpoint::FindOrientation, &TVrmlViewpoint::GetOrientation);
  CopyMadeValue(from, to, &TVrmlViewpoint::FindPosition, &TVrmlViewpoint::GetPosition);
}

// Each class's own fields, copied into a new node of that class.
std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlGroup& from) {
  // Like the other overloads, this leaves out the raw text, node type, child flag and DEF name;
  // CopyFields sets those for every class.
  auto to = std::make_unique<TVrmlGroup>();
  CopyGrouping(from, *to);
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlTransform& from) {
  auto to = std::make_unique<TVrmlTransform>();
  CopyGrouping(from, *to);
  to->Center = CopyValue(from.Center);
  to->ScaleOrientation = CopyValue(from.ScaleOrientation);
  CopyMadeValue(from, *to, &TVrmlTransform::FindScale, &TVrmlTransform::GetScale);
  CopyMadeValue(from, *to, &TVrmlTransform::FindTranslation, &TVrmlTransform::GetTranslation);
  CopyMadeValue(from, *to, &TVrmlTransform::FindRotation, &TVrmlTransform::GetRotation);
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlAnchor& from) {
  auto to = std::make_unique<TVrmlAnchor>();
  CopyGrouping(from, *to);
  CopyMade(from, *to, &TVrmlAnchor::FindParameter, &TVrmlAnchor::GetParameter);
  CopyMade(from, *to, &TVrmlAnchor::FindUrl, &TVrmlAnchor::GetUrl);
  to->Description = from.Description;
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlBillboard& from) {
  auto to = std::make_unique<TVrmlBillboard>();
  CopyGrouping(from, *to);
  to->AxisOfRotation = from.AxisOfRotation;
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlShape& from) {
  auto to = std::make_unique<TVrmlShape>();
  CopyNodeField(from, *to, &TVrmlShape::FindAppearance, &TVrmlShape::SetAppearance);
  CopyNodeField(from, *to, &TVrmlShape::FindGeometry, &TVrmlShape::SetGeometry);
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlAppearance& from) {
  auto to = std::make_unique<TVrmlAppearance>();
  CopyNodeField(from, *to, &TVrmlAppearance::FindMaterial, &TVrmlAppearance::SetMaterial);
  CopyNodeField(from, *to, &TVrmlAppearance::FindTexture, &TVrmlAppearance::SetTexture);
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlMaterial& from) {
  auto to = std::make_unique<TVrmlMaterial>();
  to->Transparency = from.Transparency;
  to->Shininess = from.Shininess;
  to->EmissiveColor = from.EmissiveColor;
  to->SpecularColor = from.SpecularColor;
  to->DiffuseColor = from.DiffuseColor;
  to->AmbientIntensity = from.AmbientIntensity;
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TKelVRMLTexture& from) {
  auto to = std::make_unique<TKelVRMLTexture>();
  to->SetTextureKind(from.TextureKind());
  to->RepeatS = from.RepeatS;
  to->RepeatT = from.RepeatT;
  to->Url = from.Url;
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TKelVRMLGeometry& from) {
  auto to = std::make_unique<TKelVRMLGeometry>();
  // The fields below are copied whatever the kind is, so the copy also keeps values that the
  // current kind does not use.
  to->SetKind(from.Kind());
  CopyMadeValue(from, *to, &TKelVRMLGeometry::FindSize, &TKelVRMLGeometry::GetSize);
  CopyNodeField(from, *to, &TKelVRMLGeometry::FindColor, &TKelVRMLGeometry::SetColor);
  CopyNodeField(from, *to, &TKelVRMLGeometry::FindCoord, &TKelVRMLGeometry::SetCoord);
  CopyNodeField(from, *to, &TKelVRMLGeometry::FindTextFields, &TKelVRMLGeometry::SetTextFields);
  CopyMade(from, *to, &TKelVRMLGeometry::FindCoordIndex, &TKelVRMLGeometry::GetCoordIndex);
  // This is the list behind GetHeight; the Height member assigned further down is a separate
  // field, and both have to be copied.
  CopyMade(from, *to, &TKelVRMLGeometry::FindHeight, &TKelVRMLGeometry::GetHeight);
  to->Side = from.Side;
  to->Bottom = from.Bottom;
  to->Top = from.Top;
  to->Height = from.Height;
  to->Radius = from.Radius;
  to->ColorPerVertex = from.ColorPerVertex;
  to->ColorIndex = CopyOwned(from.ColorIndex);
  to->NormalIndex = CopyOwned(from.NormalIndex);
  // Normal accepts CloneNode's result as it is, without the cast CopyNodeField needs. A missing
  // normal stays unset.
  if (from.Normal) to->Normal = CloneNode(*from.Normal);
  to->NormalPerVertex = from.NormalPerVertex;
  to->Ccw = from.Ccw;
  to->Solid = from.Solid;
  to->CreaseAngle = from.CreaseAngle;
  to->TexCoordIndex = CopyOwned(from.TexCoordIndex);
  to->ZSpacing = from.ZSpacing;
  to->XSpacing = from.XSpacing;
  to->ZDimension = from.ZDimension;
  to->XDimension = from.XDimension;
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlCoordinate& from) {
  auto to = std::make_unique<TVrmlCoordinate>();
  CopyMade(from, *to, &TVrmlCoordinate::FindPoint, &TVrmlCoordinate::GetPoint);
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVRMLColor& from) {
  auto to = std::make_unique<TVRMLColor>();
  CopyMade(from, *to, &TVRMLColor::FindColor, &TVRMLColor::GetColor);
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlNormal& from) {
  auto to = std::make_unique<TVrmlNormal>();
  CopyMade(from, *to, &TVrmlNormal::FindVector, &TVrmlNormal::GetVector);
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVRMLFontStyle& from) {
  auto to = std::make_unique<TVRMLFontStyle>();
  to->TopToBottom = from.TopToBottom;
  to->LeftToRight = from.LeftToRight;
  to->Horizontal = from.Horizontal;
  to->Size = from.Size;
  to->Spacing = from.Spacing;
  to->Language = from.Language;
  to->Style = from.Style;
  to->Family = from.Family;
  to->MajorJustify = from.MajorJustify;
  to->MinorJustify = from.MinorJustify;
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlText& from) {
  auto to = std::make_unique<TVrmlText>();
  CopyMade(from, *to, &TVrmlText::FindString, &TVrmlText::GetString);
  CopyNodeField(from, *to, &TVrmlText::FindFontStyle, &TVrmlText::SetFontStyle);
  to->Length = CopyOwned(from.Length);
  to->MaxExtent = from.MaxExtent;
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const ViewAllViewpoint& from) {
  // Builds the derived class, so Direction and Margin survive; the TVrmlViewpoint overload would
  // lose them.
  auto to = std::make_unique<ViewAllViewpoint>();
  CopyViewpoint(from, *to);
  std::copy(std::begin(from.Direction), std::end(from.Direction), std::begin(to->Direction));
  to->Margin = from.Margin;
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlViewpoint& from) {
  auto to = std::make_unique<TVrmlViewpoint>();
  CopyViewpoint(from, *to);
  return to;
}

std::unique_ptr<TKelVrmlSFNode> CopyOf(const TVrmlBackground& from) {
  auto to = std::make_unique<TVrmlBackground>();
  CopyMade(from, *to, &TVrmlBackground::FindSkyAngle, &TVrmlBackground::GetSkyAngle);
  CopyMade(from, *to, &TVrmlBackground::FindGroundColor, &TVrmlBackground::GetGroundColor);
  CopyMade(from, *to, &TVrmlBackground::FindSkyColor, &TVrmlBackground::GetSkyColor);
  to->GroundAngle = CopyOwned(from.GroundAngle);
  to->BottomUrl = CopyOwned(from.BottomUrl);
  to->BackUrl = CopyOwned(from.BackUrl);
  to->RightUrl = CopyOwned(from.RightUrl);
  to->LeftUrl = CopyOwned(from.LeftUrl);
  to->TopUrl = CopyOwned(from.TopUrl);
  to->FrontUrl = CopyOwned(from.FrontUrl);
  return to;
}

// A node of the same class with the same fields, but without its children.
template <class First, class... Rest>
std::unique_ptr<TKelVrmlSFNode> CopyOfClass(const TKelVrmlSFNode& node) {
  // The first class that matches wins, and a dynamic_cast also matches derived classes, so a
  // derived class must be listed before its base. The static type of typed then selects the CopyOf
  // overload.
  if (const auto* typed = dynamic_cast<const First*>(&node)) return CopyOf(*typed);
  // Decided at compile time: with Rest empty, a call without a First argument would not compile.
  if constexpr (sizeof...(Rest) > 0) {
    return CopyOfClass<Rest...>(node);
  } else {
    // No listed class matched, so only the common fields that CopyFields sets afterwards carry
    // over.
    return std::make_unique<TKelVrmlSFNode>();
  }
}

std::unique_ptr<TKelVrmlSFNode> CopyFields(const TKelVrmlSFNode& node) {
  // The binding's own viewpoint class before its base.
  std::unique_ptr<TKelVrmlSFNode> copy =
      CopyOfClass<TVrmlGroup, TVrmlTransform, TVrmlAnchor, TVrmlBillboard, TVrmlShape, TVrmlAppearance, TVrmlMaterial,
                  TKelVRMLTexture, TKelVRMLGeometry, TVrmlCoordinate, TVRMLColor, TVrmlNormal, TVRMLFontStyle,
                  TVrmlText, ViewAllViewpoint, TVrmlViewpoint, TVrmlBackground>(node);
  // Set last, so the source's values replace whatever the new node's constructor chose. The DEF
  // name is kept too, which means source and copy share one name.
  copy->RawText = node.RawText;
  copy->NodeType = node.NodeType;
  copy->ValidChild = node.ValidChild;
  copy->DefName = node.DefName;
  return copy;
}

// A new node of the first of Classes that `node` is an object of (a
// derived class of the binding's counts as its base), else a bare node.
template <class First, class... Rest>
std::unique_ptr<TKelVrmlSFNode> NewOfClass(const TKelVrmlSFNode& node) {
  // Tests the class but copies nothing, unlike CopyOfClass: the new node starts with its default
  // fields.
  if (dynamic_cast<const First*>(&node) != nullptr) return std::make_unique<First>();
  if constexpr (sizeof...(Rest) > 0) {
    return NewOfClass<Rest...>(node);
  } else {
    return std::make_unique<TKelVrmlSFNode>();
  }
}

}  // namespace

// Copies the root, then works through a list of group pairs instead of calling itself for
// children, so deep nesting uses heap memory and not the call stack. For a group A holding group B
// and shape C, the pair (A, A') is taken first, B' and C' are added to A', and (B, B') is queued
// for a later round.
std::unique_ptr<TKelVrmlSFNode> CloneNode(const TKelVrmlSFNode& node) {
  std::unique_ptr<TKelVrmlSFNode> root = CopyFields(node);
  // Groups whose children are still to be copied, with their copies.
  std::vector<std::pair<const TKelVrmlMFNode*, TKelVrmlMFNode*>> pending;
  // A root that is no group leaves the list empty and is returned as copied. The const_cast only
  // reopens a node that this function has just made and still owns.
  if (const TKelVrmlMFNode* group = node.AsGroup())
    pending.emplace_back(group, const_cast<TKelVrmlMFNode*>(root->AsGroup()));
  while (!pending.empty()) {
    // The pair is copied out by value because pop_back destroys the element, and the emplace_back
    // below may move the storage.
    const auto [from, to] = pending.back();
    pending.pop_back();
    // Children are added in rising index order, so they keep the source's order; the order in
    // which groups are taken from the list does not affect that.
    for (int i = 0; i < from->ChildCount(); ++i) {
      const TKelVrmlSFNode* child = from->GetChild(i);
      std::unique_ptr<TKelVrmlSFNode> copy = CopyFields(*child);
      // Read before the copy is moved into AddChild, since the unique_ptr is empty afterwards.
      TKelVrmlMFNode* copiedGroup = const_cast<TKelVrmlMFNode*>(copy->AsGroup());
      // The child was a child, so its copy is one too.
      const bool valid = copy->ValidChild;
      // Held true only while AddChild runs, whatever the source's flag says; the copied value is
      // put back through placed once the node is in its group.
      copy->ValidChild = true;
      TKelVrmlSFNode* placed = copy.get();
      to->AddChild(std::move(copy));
      placed->ValidChild = valid;
      // Relies on the copy being a group whenever the source is one, so a new group class has to
      // be added to the list in CopyFields and given a CopyOf overload.
      if (const TKelVrmlMFNode* childGroup = child->AsGroup()) pending.emplace_back(childGroup, copiedGroup);
    }
  }
  return root;
}

// Makes a reference and not a copy: fields, children and the DEF name of the source are left
// behind. A ViewAllViewpoint yields a plain TVrmlViewpoint, because its class is left out of this
// list.
std::unique_ptr<TKelVrmlSFNode> UseOf(const TKelVrmlSFNode& node, const std::string& name) {
  std::unique_ptr<TKelVrmlSFNode> use = NewOfClass<TVrmlGroup, TVrmlTransform, TVrmlAnchor, TVrmlBillboard, TVrmlShape,
                                                   TVrmlAppearance, TVrmlMaterial, TKelVRMLTexture, TKelVRMLGeometry,
                                                   TVrmlCoordinate, TVRMLColor, TVrmlNormal, TVRMLFontStyle, TVrmlText,
                                                   TVrmlViewpoint, TVrmlBackground>(node);
  // The raw text stands for the fields; the class and keyword decide where
  // the node may go.
  use->NodeType = node.NodeType;
  // Taken from the source, so the reference counts as a valid child exactly when the node it names
  // does.
  use->ValidChild = node.ValidChild;
  // With the name "axis" the node's text becomes "USE axis". Nothing here checks that the name is
  // defined, so that is up to the caller.
  use->SetRawText("USE " + name);
  return use;
}

}  // namespace kelvrmla_python
