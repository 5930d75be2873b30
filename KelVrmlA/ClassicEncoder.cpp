// The classic encodings, VRML 2.0 and X3D classic: the same node texts under
// different header lines. Two layouts: compact (the line break string in
// front of every item) and indented (one item a line).

#include <algorithm>

#include "Encoders.h"
#include "KelVrmlA/VrmlValues.h"
#include "ListAccess.h"

namespace KelVrmlA {

namespace {

// Turns node fields and child lists into classic text. Open returns a node's child list once
// "children [" is written, and Close ends that list; a null return means the node is already
// complete. indent_ 0 selects the compact layout in every method, and depth_ must go up and down
// in pairs or later lines shift.
class ClassicEncoder final : public Encoder {
 public:
  // A negative Indent counts as 0 and so gives the compact layout.
  ClassicEncoder(TextOutput& out, const TVrmlWriteOptions& options)
      : out_(out), lineBreak_(options.LineBreak), indent_(std::max(options.Indent, 0)), x3d_(options.Encoding == TVrmlEncoding::X3dClassic) {}

  void BeginDocument() override {
    Line(x3d_ ? "#X3D V3.3 utf8" : "#VRML V2.0 utf8", true);
    if (x3d_) Line("PROFILE Immersive", false);
  }

  void Children(const TKelVrmlMFNode& group) override {
    // Opens one level only, the same one Close ends before it returns for a wholeNode of false.
    OpenChildren();
    WalkChildren(group);
  }

  void Bool(std::string_view name, bool value) override {
    Lead(name);
    out_.Put(value ? "TRUE" : "FALSE");
  }
  void Int32(std::string_view name, std::int32_t value) override {
    Lead(name);
    out_.Int(value);
  }
  void Float(std::string_view name, double value, TVrmlNumberForm form) override {
    Lead(name);
    out_.Number(value, form == TVrmlNumberForm::Short);
  }
  void String(std::string_view name, std::string_view text) override {
    Lead(name);
    Quoted(text);
  }
  void Strings(std::string_view name, std::span<const std::string> items, TVrmlStringsForm form) override {
    Lead(name);
    // Single writes the first item without brackets; an empty list becomes "".
    if (form == TVrmlStringsForm::Single) return Quoted(items.empty() ? std::string_view() : items.front());
    out_.Put(form == TVrmlStringsForm::Words ? "[ " : "[");
    bool first = true;
    for (const std::string& item : items) {
      // List form drops empty strings and sets nothing between items: a, an empty string and b
      // give ["a""b"]. The other bracketed forms keep empty strings and put a space between items.
      if (form == TVrmlStringsForm::List && item.empty()) continue;
      if (!first && form != TVrmlStringsForm::List) out_.Put(' ');
      first = false;
      Quoted(item);
    }
    out_.Put(']');
  }
  void Vec3(std::string_view name, const TKelVrmlSFVec3F& value, TVrmlNumberForm form) override {
    Lead(name);
    Triple(value.X, value.Y, value.Z, form == TVrmlNumberForm::Short);
  }
  void Rotation(std::string_view name, const TKelVRMLSFRotation& value) override {
    Lead(name);
    Triple(value.X(), value.Y(), value.Z(), false);
    out_.Put(' ');
    out_.Plain(value.Angle);
  }
  void Color(std::string_view name, const TKelVRMLSFColor& value) override {
    Lead(name);
    Triple(value.Red(), value.Green(), value.Blue(), true);
  }
  void Int32s(std::string_view name, const TKelVRMLMFInt32& list) override {
    Lead(name);
    Items(list.Values(), [this](std::int32_t item) { out_.Int(item); });
  }
  void Floats(std::string_view name, const TKelVRMLMFFloat& list) override {
    Lead(name);
    Items(list.Values(), [this](double item) { out_.Short(item); });
  }
  void Colors(std::string_view name, const TKelVRMLMFColor& list) override {
    Lead(name);
    Triples(list);
  }
  void Vec3s(std::string_view name, const TKelVrmlMFVec3F& list) override {
    Lead(name);
    Triples(list);
  }
  void Node(std::string_view name, const TKelVrmlSFNode& node) override {
    // The name is written here, which is why Open leaves its own name argument unused.
    Lead(name);
    Walk(node, name);
  }
  // Until EndRow, fields share a line: the first gets Lead's usual break, later ones only a space.
  void BeginRow() override { row_ = Row::First; }
  void EndRow() override {
    row_ = Row::None;
    // The compact row ends with a space; indented, the next field starts its own line anyway.
    if (indent_ == 0) out_.Put(' ');
  }

 protected:
  const TKelVrmlMFNode* Open(const TKelVrmlSFNode& node, std::string_view, bool inChildren) override {
    // Only a child starts on a new line; a node that is a field's value stays behind the field
    // name. The compact break comes later, since its place depends on leaf or group.
    if (indent_ != 0 && inChildren) Break();
    // Raw text replaces the whole node: neither DefName nor the node's fields are written.
    if (!node.RawText.empty()) {
      out_.PutCallerText(node.RawText);
      return nullptr;
    }
    const TKelVrmlMFNode* group = node.AsGroup();
    if (group == nullptr) {
      WriteLeaf(node);
      return nullptr;
    }
    // Unlike a leaf node, the compact line break stands before the DEF prefix.
    if (indent_ == 0) Break();
    WriteDef(node);
    out_.Put(node.NodeType);
    out_.Put(indent_ != 0 ? " {" : "{");
    // A group opens two levels, braces here and the list in OpenChildren. With an indent of 2 at
    // depth 0, "children [" stands at 2 spaces and the children at 4.
    ++depth_;
    OpenChildren();
    return group;
  }

  void AfterChild(const TKelVrmlSFNode& child, bool more) override {
    // A raw text such as "USE axis" would otherwise run into the next
    // child's keyword ("USE axisShape{}"), which readers take as one name.
    if (more && indent_ == 0 && !child.RawText.empty()) out_.Put(' ');
  }

  void Close(const TKelVrmlMFNode& group, bool wholeNode) override {
    // Lowered before the break, so that "]" lines up with "children [".
    --depth_;
    // Indented, an empty list stays on its line: "children []".
    if (indent_ == 0 || group.ChildCount() > 0) Break();
    out_.Put(']');
    // For false there is no brace to close, as Children opened the list alone.
    if (!wholeNode) return;
    // A group's own fields follow its children, at the depth of the "children" line.
    group.DescribeFields(*this);
    --depth_;
    Break();
    out_.Put('}');
  }

 private:
  enum class Row { None, First, Next };

  void WriteLeaf(const TKelVrmlSFNode& node) {
    WriteDef(node);
    // In the compact layout the break falls between the DEF prefix and the node type.
    if (indent_ == 0) Break();
    out_.Put(node.NodeType);
    out_.Put(indent_ != 0 ? " {" : "{");
    ++depth_;
    // fields_ only grows, so a changed count shows that DescribeFields wrote something. An
    // indented node without fields then stays on one line, as in "Box {}".
    const int fieldsBefore = fields_;
    node.DescribeFields(*this);
    --depth_;
    if (indent_ == 0 || fields_ != fieldsBefore) Break();
    out_.Put('}');
  }

  void OpenChildren() {
    Break();
    out_.Put(indent_ != 0 ? "children [" : "children[");
    ++depth_;
  }

  void WriteDef(const TKelVrmlSFNode& node) {
    if (node.DefName.empty()) return;
    out_.Put("DEF ");
    out_.Put(node.DefName);
    out_.Put(' ');
  }

  // The compact layout's line break string, or the indented layout's new
  // line.
  void Break() {
    if (indent_ == 0) {
      if (!lineBreak_.empty()) out_.PutCallerText(lineBreak_);
      return;
    }
    out_.LineEnd();
    for (int i = 0; i < depth_ * indent_; ++i) out_.Put(' ');
  }

  // What stands in front of a field's value: " name " in the compact layout.
  void Lead(std::string_view name) {
    // With valuesOnly_ set, the value stands alone: no name, no break, and no count in fields_.
    if (valuesOnly_) return;
    ++fields_;
    if (row_ == Row::Next) {
      out_.Put(' ');
    } else {
      Break();
      if (indent_ == 0) out_.Put(' ');
    }
    // Must come after the break is decided, or a row's first field would lose its line break.
    if (row_ == Row::First) row_ = Row::Next;
    out_.Put(name);
    out_.Put(' ');
  }

  // A header line of a document; the compact layout puts the line break
  // string after the first.
  void Line(std::string_view text, bool lineBreak) {
    out_.BeginLines();
    out_.Put(text);
    if (lineBreak && indent_ == 0 && !lineBreak_.empty()) out_.PutCallerText(lineBreak_);
    out_.EndLines();
  }

  // Between double quotes, quotes and backslashes escaped as VRML strings
  // require; a document's line rules apply inside.
  void Quoted(std::string_view text) {
    out_.Put('"');
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      // Ordinary characters go out as one run; the loop then handles the single special character
      // that stopped it. Thus a"b gives "a\"b", and an empty text gives just the two quotes.
      const char* const run = p;
      while (p < end && *p != '"' && *p != '\\' && *p != '\r' && *p != '\n') ++p;
      out_.Put(std::string_view(run, static_cast<std::size_t>(p - run)));
      if (p == end) break;
      if (*p == '"' || *p == '\\') {
        out_.Put('\\');
        out_.Put(*p);
      } else {
        // Line breaks are not escaped but take the same way out as raw texts.
        out_.PutCallerText(std::string_view(p, 1));
      }
      ++p;
    }
    out_.Put('"');
  }

  void Triple(double a, double b, double c, bool shortForm) {
    out_.Number(a, shortForm);
    out_.Put(' ');
    out_.Number(b, shortForm);
    out_.Put(' ');
    out_.Number(c, shortForm);
  }

  // The comma goes before each item but the first, so 1, 2, 3 give [1,2,3] and an empty list gives
  // [].
  template <class Number, class WriteItem>
  void Items(std::span<const Number> items, WriteItem writeItem) {
    out_.Put('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i != 0) out_.Put(',');
      writeItem(items[i]);
    }
    out_.Put(']');
  }

  template <class List>
  void Triples(const List& list) {
    out_.Put('[');
    bool first = true;
    // ForEach passes three numbers and no index, hence the first flag; colors and vectors share
    // this code. Points 0 0 0 and 1 2 3 give [0 0 0,1 2 3].
    TVrmlListAccess::ForEach(list, [&](double a, double b, double c) {
      if (!first) out_.Put(',');
      first = false;
      Triple(a, b, c, true);
    });
    out_.Put(']');
  }

  // Held by reference, so the output must outlive the encoder; the options are copied and need
  // not.
  TextOutput& out_;
  const std::string lineBreak_;
  const int indent_;
  const bool x3d_;
  int depth_ = 0;
  int fields_ = 0;
  Row row_ = Row::None;
};

}  // namespace

std::unique_ptr<Encoder> MakeClassicEncoder(TextOutput& out, const TVrmlWriteOptions& options) {
  return std::make_unique<ClassicEncoder>(out, options);
}

}  // namespace KelVrmlA
