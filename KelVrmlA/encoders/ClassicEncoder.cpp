// The classic encodings, VRML 2.0 and X3D classic: the same node texts under
// different header lines. Two layouts: compact (the line break string in
// front of every item) and indented (one item a line).

#include <algorithm>

#include "encoders/TextEncoder.h"

namespace KelVrmlA {

namespace {

class ClassicEncoder final : public TextEncoder {
 public:
  ClassicEncoder(TextOutput& out, const TVrmlWriteOptions& options)
      : TextEncoder(out, ListForm{"[", ',', "]"}),
        lineBreak_(options.LineBreak),
        indent_(std::max(options.Indent, 0)),
        x3d_(options.Encoding == TVrmlEncoding::X3dClassic) {}

  void BeginDocument() override {
    Line(x3d_ ? "#X3D V3.3 utf8" : "#VRML V2.0 utf8", true);
    if (x3d_) Line("PROFILE Immersive", false);
  }

  void Children(const TKelVrmlMFNode& group) override {
    OpenChildren();
    WalkChildren(group);
  }

  void Bool(std::string_view name, bool value) override {
    Lead(name);
    out_.Put(value ? "TRUE" : "FALSE");
  }
  void String(std::string_view name, std::string_view text) override {
    Lead(name);
    Quoted(text);
  }
  void Strings(std::string_view name, std::span<const std::string> items, TVrmlStringsForm form) override {
    Lead(name);
    if (form == TVrmlStringsForm::Single) return Quoted(items.empty() ? std::string_view() : items.front());
    out_.Put(form == TVrmlStringsForm::Words ? "[ " : "[");
    bool first = true;
    for (const std::string& item : items) {
      if (form == TVrmlStringsForm::List && item.empty()) continue;
      if (!first && form != TVrmlStringsForm::List) out_.Put(' ');
      first = false;
      Quoted(item);
    }
    out_.Put(']');
  }
  void Node(std::string_view name, const TKelVrmlSFNode& node) override {
    Lead(name);
    Walk(node, name);
  }
  void BeginRow() override { row_ = Row::First; }
  void EndRow() override {
    row_ = Row::None;
    if (indent_ == 0) out_.Put(' ');
  }

 protected:
  const TKelVrmlMFNode* Open(const TKelVrmlSFNode& node, std::string_view, bool inChildren) override {
    if (indent_ != 0 && inChildren) Break();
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
    --depth_;
    // Indented, an empty list stays on its line: "children []".
    if (indent_ == 0 || group.ChildCount() > 0) Break();
    out_.Put(']');
    if (!wholeNode) return;
    group.DescribeFields(*this);
    --depth_;
    Break();
    out_.Put('}');
  }

 private:
  enum class Row { None, First, Next };

  void WriteLeaf(const TKelVrmlSFNode& node) {
    WriteDef(node);
    if (indent_ == 0) Break();
    out_.Put(node.NodeType);
    out_.Put(indent_ != 0 ? " {" : "{");
    ++depth_;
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

  // " name " in the compact layout.
  void Lead(std::string_view name) override {
    if (valuesOnly_) return;
    ++fields_;
    if (row_ == Row::Next) {
      out_.Put(' ');
    } else {
      Break();
      if (indent_ == 0) out_.Put(' ');
    }
    if (row_ == Row::First) row_ = Row::Next;
    out_.Put(name);
    out_.Put(' ');
  }

  // A header line of a document; the compact layout puts the line break
  // string after the first. Readers take what follows the header's words
  // after a blank as a comment, but "utf8," as an unknown encoding: a line
  // break that does not start with a blank or a line end starts a line of
  // its own.
  void Line(std::string_view text, bool lineBreak) {
    out_.BeginLines();
    out_.Put(text);
    if (lineBreak && indent_ == 0 && !lineBreak_.empty()) {
      if (std::string_view(" \t\r\n").find(lineBreak_.front()) == std::string_view::npos) out_.LineEnd();
      out_.PutCallerText(lineBreak_);
    }
    out_.EndLines();
  }

  // Between double quotes, quotes and backslashes escaped as VRML strings
  // require; a document's line rules apply inside.
  void Quoted(std::string_view text) {
    out_.Put('"');
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      const char* const run = p;
      while (p < end && *p != '"' && *p != '\\' && *p != '\r' && *p != '\n') ++p;
      out_.Put(std::string_view(run, static_cast<std::size_t>(p - run)));
      if (p == end) break;
      if (*p == '"' || *p == '\\') {
        out_.Put('\\');
        out_.Put(*p);
      } else {
        out_.PutCallerText(std::string_view(p, 1));
      }
      ++p;
    }
    out_.Put('"');
  }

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
