// The X3D XML encoding: a node is an element, its plain fields attributes,
// its node fields and children child elements.

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "KelVrmlA/VrmlErrors.h"
#include "encoders/TextEncoder.h"
#include "model/UsedName.h"

namespace KelVrmlA {

namespace {

// The field an X3D node sits in unless its element says otherwise.
std::string_view DefaultContainer(std::string_view type) {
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
  // Types not in the table, such as Transform or Shape, belong to their parent's children.
  return "children";
}

// Writes each node as an element while its fields are described. A value may be written in several
// steps with no call after the last, so an attribute's closing quote stays pending in
// attributeOpen_ until the next Lead or CloseAttribute. Node fields cannot be attributes; they
// wait in a list until the start tag is finished.
class XmlEncoder final : public TextEncoder {
 public:
  XmlEncoder(TextOutput& out, const TVrmlWriteOptions& options)
      : TextEncoder(out, ListForm{"", ' ', ""}), lineBreak_(options.LineBreak), indent_(std::max(options.Indent, 0)) {}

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
    Lead(name);
    out_.Put(value ? "true" : "false");
  }
  void String(std::string_view name, std::string_view text) override {
    Lead(name);
    Chars(text);
  }
  void Strings(std::string_view name, std::span<const std::string> items, TVrmlStringsForm form) override {
    Lead(name);
    bool first = true;
    for (const std::string& item : items) {
      // Skipped before `first` changes, so an empty item leaves no stray blank. The Single form
      // still writes an empty item, as a pair of quotes.
      if (form == TVrmlStringsForm::List && item.empty()) continue;
      if (!first) out_.Put(' ');
      first = false;
      // An MFString item is quoted inside the attribute, as in the classic
      // encoding.
      out_.Put('"');
      for (char c : item) {
        // The backslash comes first and Char then escapes for XML, so a quote inside an item
        // becomes a backslash and the quote's entity. The quotes around the item can stay plain
        // because the attribute is delimited by apostrophes.
        if (c == '"' || c == '\\') out_.Put('\\');
        Char(c);
      }
      out_.Put('"');
      if (form == TVrmlStringsForm::Single) break;
    }
  }
  void Node(std::string_view name, const TKelVrmlSFNode& node) override {
    // Set while Open has a node describe its fields: the start tag is still open then, and an
    // element here would land inside it.
    if (deferred_ != nullptr) return deferred_->push_back(Deferred{name, &node});
    // Fields written outside an element: the node's element right here.
    CloseAttribute();
    Walk(node, name);
  }

 protected:
  const TKelVrmlMFNode* Open(const TKelVrmlSFNode& node, std::string_view container, bool) override {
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
      // Recorded before the fields and children, so nodes written further on can refer to it. A
      // repeated DEF name takes the latest type.
      defTypes_[node.DefName] = node.NodeType;
    }
    ContainerField(node.NodeType, container);

    std::vector<Deferred> deferred;
    std::vector<Deferred>* const saved = deferred_;
    deferred_ = &deferred;
    node.DescribeFields(*this);
    // Restored before any child element is walked: deferred_ must not go on pointing at this
    // call's local list.
    deferred_ = saved;
    CloseAttribute();

    const TKelVrmlMFNode* const group = node.AsGroup();
    const bool hasChildren = group != nullptr && group->ChildCount() > 0;
    // An element with no content ends here. Null is returned so that no end tag follows, and
    // depth_ has not been raised yet.
    if (deferred.empty() && !hasChildren) {
      out_.Put("/>");
      return nullptr;
    }
    out_.Put('>');
    ++depth_;
    // The field name is passed as the container, so a Material from a field named material needs
    // no containerField. These nodes come before the group's children.
    for (const Deferred& field : deferred) Walk(*field.node, field.name);
    // depth_ stays raised for the children; Close lowers it and writes the end tag. Without
    // children both are done right below, so each raise is matched once.
    if (hasChildren) return group;
    --depth_;
    EndTag(node.NodeType);
    return nullptr;
  }

  void Close(const TKelVrmlMFNode& group, bool wholeNode) override {
    if (!wholeNode) return;
    --depth_;
    EndTag(group.NodeType);
  }

 private:
  // Borrows both the name and the node; entries are used up before the Open call that collected
  // them returns.
  struct Deferred {
    std::string_view name;
    const TKelVrmlSFNode* node;
  };

  void Line(std::string_view text) {
    out_.BeginLines();
    out_.Put(text);
    out_.EndLines();
  }

  // A USE element is named after the type of the node it refers to, which the raw text does not
  // give, so that node must have been written earlier. Both checks throw before any part of this
  // element is written.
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
    if (container == DefaultContainer(type)) return;
    out_.Put(" containerField='");
    out_.Put(container);
    out_.Put('\'');
  }

  // The field's attribute.
  void Lead(std::string_view name) override {
    // With valuesOnly_ set the bare value is written, and no quote is left pending.
    if (valuesOnly_) return;
    if (attributeOpen_) out_.Put('\'');
    out_.Put(' ');
    out_.Put(name);
    out_.Put("='");
    attributeOpen_ = true;
  }
  void CloseAttribute() {
    // Clearing the flag keeps the next element's first Lead from writing a stray quote, and makes
    // a second call harmless.
    if (attributeOpen_) out_.Put('\'');
    attributeOpen_ = false;
  }

  void Chars(std::string_view text) {
    for (char c : text) Char(c);
  }
  void Char(char c) {
    switch (c) {
      case '&': return out_.Put("&amp;");
      case '<': return out_.Put("&lt;");
      case '>': return out_.Put("&gt;");
      // Must be escaped, as it is the character that delimits the attributes.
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
  // A nonzero indent_ takes precedence over lineBreak_: depth 2 with an indent of 4 gives 8
  // blanks. With indent_ at 0 each level takes two blanks after the caller's line break, and with
  // no line break either, nothing is written and elements follow one another directly.
  void NewLine() {
    if (indent_ != 0) {
      out_.LineEnd();
      for (int i = 0; i < depth_ * indent_; ++i) out_.Put(' ');
      return;
    }
    if (lineBreak_.empty()) return;
    out_.PutCallerText(lineBreak_);
    for (int i = 0; i < depth_; ++i) out_.Put("  ");
  }
  // Call with depth_ already lowered, so that the end tag lines up with its start tag. Unlike
  // Indent it breaks the line at depth 0 too, for a root element's end tag.
  void EndTag(std::string_view type) {
    NewLine();
    out_.Put("</");
    out_.Put(type);
    out_.Put('>');
  }

  const std::string lineBreak_;
  const int indent_;
  int depth_ = 0;
  bool attributeOpen_ = false;
  std::vector<Deferred>* deferred_ = nullptr;
  // The type of each DEF name written so far: what a USE element needs.
  std::unordered_map<std::string, std::string> defTypes_;
};

}  // namespace

// The encoder keeps a reference to `out`, which must outlive it; what it needs from the options is
// copied.
std::unique_ptr<Encoder> MakeXmlEncoder(TextOutput& out, const TVrmlWriteOptions& options) {
  return std::make_unique<XmlEncoder>(out, options);
}

}  // namespace KelVrmlA
