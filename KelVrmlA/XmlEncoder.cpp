// The X3D XML encoding: a node is an element, its plain fields attributes,
// its node fields and children child elements.

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "Encoders.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlValues.h"
#include "ListAccess.h"
#include "UsedName.h"

namespace KelVrmlA {

namespace {

// The field an X3D node sits in unless its element says otherwise.
std::string_view DefaultContainer(std::string_view type) {
  // Gives the field name a reader assumes when an element carries no containerField.
  // ContainerField compares against it, so a wrong entry here would make the encoder drop a
  // containerField that the reader needs. Types not listed fall through to "children".
  static constexpr std::pair<std::string_view, std::string_view> kContainers[] = {
      {"Appearance", "appearance"},  {"Material", "material"},       {"ImageTexture", "texture"},
      {"MovieTexture", "texture"},   {"PixelTexture", "texture"},    {"Box", "geometry"},
      {"Cone", "geometry"},          {"Cylinder", "geometry"},       {"ElevationGrid", "geometry"},
      {"Extrusion", "geometry"},     {"IndexedFaceSet", "geometry"}, {"IndexedLineSet", "geometry"},
      {"PointSet", "geometry"},      {"Sphere", "geometry"},         {"Text", "geometry"},
      {"Coordinate", "coord"},       {"Color", "color"},             {"Normal", "normal"},
      {"FontStyle", "fontStyle"},
  };
  for (const auto& [node, container] : kContainers)
    if (node == type) return container;
  return "children";
}

// Writes an element in two steps, because attributes must stand inside the start tag and child
// elements after it. While a node describes its fields, plain values go out at once as attributes
// and node fields are queued in deferred_. Once the tag is closed, Open walks the queued nodes,
// then leaves the group's own children to the walk, and Close writes the end tag.
class XmlEncoder final : public Encoder {
 public:
  // A negative indent counts as 0, which selects the layout with the caller's line break string in
  // NewLine.
  XmlEncoder(TextOutput& out, const TVrmlWriteOptions& options)
      : out_(out), lineBreak_(options.LineBreak), indent_(std::max(options.Indent, 0)) {}

  void BeginDocument() override {
    Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Line("<X3D profile='Immersive' version='3.3'>");
    Line("<Scene>");
  }
  void EndDocument() override {
    Line("</Scene>");
    Line("</X3D>");
  }
  void Children(const TKelVrmlMFNode& group) override { WalkChildren(group); }

  void Bool(std::string_view name, bool value) override {
    Attribute(name);
    out_.Put(value ? "true" : "false");
  }
  void Int32(std::string_view name, std::int32_t value) override {
    Attribute(name);
    out_.Int(value);
  }
  void Float(std::string_view name, double value, TVrmlNumberForm form) override {
    Attribute(name);
    out_.Number(value, form == TVrmlNumberForm::Short);
  }
  void String(std::string_view name, std::string_view text) override {
    Attribute(name);
    Chars(text);
  }
  void Strings(std::string_view name, std::span<const std::string> items, TVrmlStringsForm form) override {
    Attribute(name);
    bool first = true;
    // In List form empty items are dropped, so a, empty, b becomes "a" "b". The other forms keep
    // them, and Single stops after its first item. The blank depends on first rather than on the
    // index, so a dropped leading item leaves no stray blank.
    for (const std::string& item : items) {
      if (form == TVrmlStringsForm::List && item.empty()) continue;
      if (!first) out_.Put(' ');
      first = false;
      // An MFString item is quoted inside the attribute, as in the classic
      // encoding.
      out_.Put('"');
      for (char c : item) {
        // Two escapes are stacked here: the backslash belongs to the MFString syntax, then Char
        // applies the XML one. The item a"b is written as a\&quot;b. The enclosing quotes can stay
        // raw because Attribute delimits the value with apostrophes.
        if (c == '"' || c == '\\') out_.Put('\\');
        Char(c);
      }
      out_.Put('"');
      if (form == TVrmlStringsForm::Single) break;
    }
  }
  void Vec3(std::string_view name, const TKelVrmlSFVec3F& value, TVrmlNumberForm form) override {
    Attribute(name);
    Triple(value.X, value.Y, value.Z, form == TVrmlNumberForm::Short);
  }
  void Rotation(std::string_view name, const TKelVRMLSFRotation& value) override {
    Attribute(name);
    Triple(value.X(), value.Y(), value.Z(), false);
    out_.Put(' ');
    out_.Plain(value.Angle);
  }
  void Color(std::string_view name, const TKelVRMLSFColor& value) override {
    Attribute(name);
    Triple(value.Red(), value.Green(), value.Blue(), true);
  }
  void Int32s(std::string_view name, const TKelVRMLMFInt32& list) override {
    Attribute(name);
    Items(list.Values(), [this](std::int32_t item) { out_.Int(item); });
  }
  void Floats(std::string_view name, const TKelVRMLMFFloat& list) override {
    Attribute(name);
    Items(list.Values(), [this](double item) { out_.Short(item); });
  }
  void Colors(std::string_view name, const TKelVRMLMFColor& list) override {
    Attribute(name);
    Triples(list);
  }
  void Vec3s(std::string_view name, const TKelVrmlMFVec3F& list) override {
    Attribute(name);
    Triples(list);
  }
  void Node(std::string_view name, const TKelVrmlSFNode& node) override {
    // A start tag is still being written, so an element cannot go here. Only the name's view and
    // the node's address are queued, and both must stay valid until Open walks the queue after
    // DescribeFields has returned.
    if (deferred_ != nullptr) return deferred_->push_back(Deferred{name, &node});
    // Fields written outside an element: the node's element right here.
    CloseAttribute();
    Walk(node, name);
  }

 protected:
  // Returns the group when its children still have to be walked, in which case Close must follow
  // to write the end tag. Null means that the element is already complete.
  const TKelVrmlMFNode* Open(const TKelVrmlSFNode& node, std::string_view container, bool) override {
    // A node with raw text has no fields to describe; it can be written here only as a USE
    // element.
    if (!node.RawText.empty()) {
      Use(node, container);
      return nullptr;
    }
    Indent();
    out_.Put('<');
    out_.Put(node.NodeType);
    if (!node.DefName.empty()) {
      out_.Put(" DEF='");
      Chars(node.DefName);
      out_.Put('\'');
      // Recorded before the fields and children are written, so that a USE nested inside this
      // element already finds the type. A later node with the same DEF name replaces the entry.
      defTypes_[node.DefName] = node.NodeType;
    }
    ContainerField(node.NodeType, container);

    std::vector<Deferred> deferred;
    // Each element has its own queue. The previous pointer is put back before the queued nodes are
    // walked, so deferred_ does not point at this local vector once Open returns.
    std::vector<Deferred>* const saved = deferred_;
    deferred_ = &deferred;
    node.DescribeFields(*this);
    deferred_ = saved;
    // The last attribute has no successor to write its closing quote, so it is closed here before
    // the tag ends.
    CloseAttribute();

    const TKelVrmlMFNode* const group = node.AsGroup();
    const bool hasChildren = group != nullptr && group->ChildCount() > 0;
    if (deferred.empty() && !hasChildren) {
      out_.Put("/>");
      return nullptr;
    }
    out_.Put('>');
    // Counts this element as open for everything nested in it. It is undone a few lines below when
    // there are no children, and otherwise in Close, so returning the group leaves depth_ raised
    // on purpose.
    ++depth_;
    for (const Deferred& field : deferred) Walk(*field.node, field.name);
    if (hasChildren) return group;
    --depth_;
    EndTag(node.NodeType);
    return nullptr;
  }

  void Close(const TKelVrmlMFNode& group, bool wholeNode) override {
    // When the children list is written alone, no start tag was written and depth_ was not raised,
    // so there is nothing to undo.
    if (!wholeNode) return;
    --depth_;
    EndTag(group.NodeType);
  }

 private:
  struct Deferred {
    std::string_view name;
    const TKelVrmlSFNode* node;
  };

  void Line(std::string_view text) {
    out_.BeginLines();
    out_.Put(text);
    out_.EndLines();
  }

  // An XML USE must be an element of the used node's type, which the raw text does not tell. The
  // type therefore comes from defTypes_, and a name this encoder has not written yet throws, even
  // if the model defines it elsewhere.
  void Use(const TKelVrmlSFNode& node, std::string_view container) {
    const std::string_view name = UsedName(node.RawText);
    if (name.empty())
      throw EKelVrmlError("Cannot write a raw node text in the X3D XML encoding: '" + node.RawText + "'");
    const auto type = defTypes_.find(std::string(name));
    if (type == defTypes_.end())
      throw EKelVrmlError("Cannot write USE " + std::string(name) + ": no node before it has that DEF name");
    Indent();
    out_.Put('<');
    out_.Put(type->second);
    out_.Put(" USE='");
    Chars(name);
    out_.Put('\'');
    ContainerField(type->second, container);
    out_.Put("/>");
  }

  // Only where the field differs from X3D's default for the type.
  void ContainerField(std::string_view type, std::string_view container) {
    // A Box in the field geometry gets no containerField, while a Box in any other field gets that
    // field's name written out.
    if (container == DefaultContainer(type)) return;
    out_.Put(" containerField='");
    out_.Put(container);
    out_.Put('\'');
  }

  // Starts an attribute and leaves its value open; the next call supplies the closing quote. Two
  // fields a and b come out as a='1' b='2', with the quote after 1 written by the call for b. With
  // valuesOnly_ set, attributeOpen_ stays false, so no quote is written at all.
  void Attribute(std::string_view name) {
    if (valuesOnly_) return;
    if (attributeOpen_) out_.Put('\'');
    out_.Put(' ');
    out_.Put(name);
    out_.Put("='");
    attributeOpen_ = true;
  }
  void CloseAttribute() {
    if (attributeOpen_) out_.Put('\'');
    attributeOpen_ = false;
  }

  void Chars(std::string_view text) {
    for (char c : text) Char(c);
  }
  // Escapes both kinds of quote, so that the result fits the apostrophes used here. Other bytes,
  // including those of UTF-8 sequences, pass unchanged.
  void Char(char c) {
    switch (c) {
      case '&': return out_.Put("&amp;");
      case '<': return out_.Put("&lt;");
      case '>': return out_.Put("&gt;");
      case '\'': return out_.Put("&apos;");
      case '"': return out_.Put("&quot;");
      // Kept as they are: a reader turns raw line breaks and tabs in an
      // attribute into blanks.
      case '\r': return out_.Put("&#13;");
      case '\n': return out_.Put("&#10;");
      case '\t': return out_.Put("&#9;");
      default: return out_.Put(c);
    }
  }

  // A line of its own for an element inside a root element; root elements
  // start their own lines anyway.
  void Indent() {
    if (depth_ > 0) NewLine();
  }
  void NewLine() {
    // With an indent of 4, an element at depth 2 starts after 8 blanks. With an indent of 0, the
    // caller's line break is followed by two blanks a level, and an empty line break keeps a root
    // element on one line.
    if (indent_ != 0) {
      out_.LineEnd();
      for (int i = 0; i < depth_ * indent_; ++i) out_.Put(' ');
      return;
    }
    if (lineBreak_.empty()) return;
    out_.PutCallerText(lineBreak_);
    for (int i = 0; i < depth_; ++i) out_.Put("  ");
  }
  // Expects depth_ to be lowered already, so that the end tag lines up with its start tag.
  void EndTag(std::string_view type) {
    NewLine();
    out_.Put("</");
    out_.Put(type);
    out_.Put('>');
  }

  void Triple(double a, double b, double c, bool shortForm) {
    out_.Number(a, shortForm);
    out_.Put(' ');
    out_.Number(b, shortForm);
    out_.Put(' ');
    out_.Number(c, shortForm);
  }
  template <class Number, class WriteItem>
  void Items(std::span<const Number> items, WriteItem writeItem) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i != 0) out_.Put(' ');
      writeItem(items[i]);
    }
  }
  // Writes one flat run of numbers with no mark between the triples: (1,2,3) and (4,5,6) give 1 2
  // 3 4 5 6.
  template <class List>
  void Triples(const List& list) {
    bool first = true;
    TVrmlListAccess::ForEach(list, [&](double a, double b, double c) {
      if (!first) out_.Put(' ');
      first = false;
      Triple(a, b, c, true);
    });
  }

  TextOutput& out_;
  const std::string lineBreak_;
  const int indent_;
  // Elements whose start tag is complete and whose end tag is still to come.
  int depth_ = 0;
  // True while an attribute value still lacks its closing quote.
  bool attributeOpen_ = false;
  // The queue of the element whose start tag is being written, or null when Node may write an
  // element at once.
  std::vector<Deferred>* deferred_ = nullptr;
  // The type of each DEF name written so far: what a USE element needs.
  std::unordered_map<std::string, std::string> defTypes_;
};

}  // namespace

std::unique_ptr<Encoder> MakeXmlEncoder(TextOutput& out, const TVrmlWriteOptions& options) {
  return std::make_unique<XmlEncoder>(out, options);
}

}  // namespace KelVrmlA
