#pragma once
// The buffer that every node and value appends its text to, and the options
// of a write.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "KelVrmlA/VrmlFormat.h"
#include "KelVrmlA/VrmlSink.h"

namespace KelVrmlA {

class TKelVrmlSFNode;
class TKelVrmlMFNode;

// The file formats a document can be written in.
enum class TVrmlEncoding : std::uint8_t {
  Vrml2,       // VRML 2.0 (.wrl)
  X3dClassic,  // X3D 3.3 in the classic VRML encoding (.x3dv)
  X3dXml,      // X3D 3.3 in the XML encoding (.x3d)
};

// How a document is written. A default-made options object copies the
// process-wide settings (VrmlLineBreak, VrmlPrecision) as they are at that
// moment; a write reads nothing global after it has started.
struct TVrmlWriteOptions {
  TVrmlWriteOptions();
  // Options for a file whose name asks for an encoding and compression:
  // .wrl, .x3dv, .x3d, each optionally followed by .gz, and .wrz, .x3dvz,
  // .x3dz; any other name gives VRML 2.0.
  static TVrmlWriteOptions ForFileName(std::string_view path);

  // Written in front of every field item, children field and closing brace;
  // in the XML encoding, an empty line break writes every root element on
  // one line, any other indents the elements.
  std::string LineBreak;
  // Significant digits of numbers (1 to 17; outside counts as the bound).
  int Precision;
  TVrmlEncoding Encoding = TVrmlEncoding::Vrml2;
  // gzip-compressed output, at CompressionLevel (1 fastest to 9 smallest).
  bool Gzip = false;
  int CompressionLevel = 6;
};

// The text with every lone CR and every lone LF made a CR LF; all other
// bytes stay as they are. A document's lines follow the same rule.
std::string WithCrLf(std::string_view text);

class VrmlWriter {
 public:
  // A writer of loose values and nodes, as their GetText writes them: the
  // process-wide settings at this moment, text kept until TakeText.
  VrmlWriter();
  // A writer of loose text into a sink.
  explicit VrmlWriter(TVrmlSink& sink);
  // A document's writer: '.' as decimal separator, the document's line rules
  // (every line ends with CR LF) and only what every reader accepts: a
  // non-finite number, a NUL character or a DEF name that is not a VRML name
  // throws EKelVrmlError naming the node and the field. Writes nodes as XML
  // elements when the options ask for the XML encoding.
  VrmlWriter(TVrmlSink& sink, const TVrmlWriteOptions& options);
  ~VrmlWriter();
  VrmlWriter(const VrmlWriter&) = delete;
  VrmlWriter& operator=(const VrmlWriter&) = delete;

  // Text of the library's own (keywords, brackets); never holds a line break.
  void Put(std::string_view text) {
    if (text.size() > kBufferSize) return PutLarge(text);
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) {
    *Room(1) = c;
    ++used_;
  }
  void PutLineBreak() {
    if (lineBreak_.empty()) return;
    if (document_) return PutLines(lineBreak_, "the line break");
    Put(lineBreak_);
  }

  void Plain(double value) {
    if (!std::isfinite(value)) [[unlikely]]
      return NotFinite(value, &detail::WritePlain);
    used_ += detail::WritePlain(Room(detail::kMaxNumberLength), value, separator_, precision_);
  }
  void Short(double value) {
    if (!std::isfinite(value)) [[unlikely]]
      return NotFinite(value, &detail::WriteShort);
    used_ += detail::WriteShort(Room(detail::kMaxNumberLength), value, separator_, precision_);
  }
  void Int(std::int32_t value) { used_ += detail::WriteInt(Room(detail::kMaxNumberLength), value); }
  // Writes text between double quotes, escaping quotes and backslashes as
  // VRML strings require.
  void Quoted(std::string_view text);

  // A field item's lead: the line break, then the literal (" diffuseColor ");
  // in XML, the attribute named by the literal.
  void Field(std::string_view literal) {
    field_ = literal;
    if (xml_) return XmlAttribute(literal);
    PutLineBreak();
    Put(literal);
  }
  // A field that follows another on the same line (" zDimension ").
  void InlineField(std::string_view literal) {
    field_ = literal;
    if (xml_) return XmlAttribute(literal);
    Put(literal);
  }
  // Text that only the VRML encodings write, such as a blank between fields.
  void VrmlOnly(std::string_view text) {
    if (!xml_) Put(text);
  }

  void Bool(bool value) { Put(xml_ ? (value ? "true" : "false") : (value ? "TRUE" : "FALSE")); }
  // The brackets and separators of a list value: "[1,2]" in VRML, "1 2" in
  // XML. `vrml` is what VRML writes between two items.
  void ListBegin() { VrmlOnly("["); }
  void ListNext(std::string_view vrml = ",") { Put(xml_ ? std::string_view(" ") : vrml); }
  void ListEnd() { VrmlOnly("]"); }
  // A string that is one item of a string list, or a list's only value:
  // quoted in every encoding.
  void QuotedItem(std::string_view text);

  // A field item for a value, list or node that may be missing: nothing is
  // written while it is. In XML a node becomes a child element.
  template <class Value>
  void OptionalField(std::string_view literal, const Value* value) {
    if (value == nullptr) return;
    if constexpr (std::is_base_of_v<TKelVrmlSFNode, Value>) {
      if (xml_) return DeferNode(literal, *value);
    }
    Field(literal);
    value->AppendText(*this);
  }

  // A whole node, nested groups of any depth included: children are kept on
  // a stack of the writer's own, not on the call stack. `container` is the
  // field that holds the node, for XML's containerField.
  void Node(const TKelVrmlSFNode& node, std::string_view container = "children");
  // A grouping node's "children[...]" alone.
  void Children(const TKelVrmlMFNode& group);

  // A document's lines: text between these is one root node's, whose last
  // line gets its CR LF if it has none.
  void BeginLines();
  void EndLines();

  // Hands everything written so far to the sink.
  void Flush();
  // Everything written so far by a writer made without a sink.
  std::string TakeText();

  // The most text a writer holds before it hands it to its sink.
  static constexpr std::size_t kBufferSize = 64 * 1024;

 private:
  struct Frame;
  struct DeferredNode;
  friend std::string WithCrLf(std::string_view text);

  char* Room(std::size_t length) {
    if (capacity_ - used_ < length) [[unlikely]]
      MakeRoom(length);
    return buffer_.get() + used_;
  }
  void MakeRoom(std::size_t length);
  void PutLarge(std::string_view text);
  void PutLines(std::string_view text, const char* where);
  // Text a caller handed in (a raw node text, a node type): a document
  // applies its line rules to it.
  void PutCallerText(std::string_view text, const char* where) {
    if (document_) return PutLines(text, where);
    Put(text);
  }
  void NotFinite(double value, std::size_t (*write)(char*, double, char, int));
  [[noreturn]] void RefuseNul(const char* where) const;
  std::string Where() const;
  std::uint64_t Position() const { return handedOn_ + used_; }

  void Enter(const TKelVrmlSFNode& node, std::string_view container);
  void WriteLeaf(const TKelVrmlSFNode& node);
  void CheckDefName(const TKelVrmlSFNode& node) const;
  void WriteDef(const TKelVrmlSFNode& node);
  void Run(std::size_t base);

  void XmlEnter(const TKelVrmlSFNode& node, std::string_view container);
  void XmlUse(const TKelVrmlSFNode& node, std::string_view container);
  void XmlAttribute(std::string_view literal);
  void XmlChar(char c);
  void XmlIndent();
  void XmlNewLine();
  void XmlEndTag(std::string_view type);
  void XmlContainerField(std::string_view type, std::string_view container);
  void DeferNode(std::string_view literal, const TKelVrmlSFNode& node);

  std::string ownText_;
  TVrmlStringSink ownSink_{ownText_};
  TVrmlSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::uint64_t handedOn_ = 0;

  std::string lineBreak_;
  char separator_;
  int precision_;
  bool document_ = false;
  // Outside documents a NUL is an ordinary character.
  bool keepNul_ = false;

  // XML: whether an attribute value is open, the element depth, the node
  // fields of the element being written (its child elements), and the type
  // of each DEF name written so far (what a USE element needs).
  bool xml_ = false;
  bool attributeOpen_ = false;
  int depth_ = 0;
  std::vector<DeferredNode>* deferred_ = nullptr;
  std::unordered_map<std::string, std::string> defTypes_;

  // Line rules: where the current root node's text began, where the last
  // CR LF that the rules made ends, and where one made from a lone CR ends
  // (an LF right there belongs to it).
  std::uint64_t linesBegin_ = 0;
  std::uint64_t lineEnd_ = UINT64_MAX;
  std::uint64_t crLineEnd_ = UINT64_MAX;

  // What is being written, for messages.
  const TKelVrmlSFNode* node_ = nullptr;
  std::string_view field_;
  std::vector<Frame> frames_;
};

// The text of anything that appends itself to a writer: what every public
// GetText returns.
template <class Value>
std::string TextOf(const Value& value) {
  VrmlWriter out;
  value.AppendText(out);
  return out.TakeText();
}

inline void VrmlWriter::Quoted(std::string_view text) {
  if (xml_) {
    for (char c : text) XmlChar(c);
    return;
  }
  Put('"');
  for (char c : text) {
    if (c == '"' || c == '\\') {
      Put('\\');
    } else if (document_ && static_cast<unsigned char>(c) <= '\r' &&
               (c == '\r' || c == '\n' || c == '\0')) {
      PutLines(std::string_view(&c, 1), nullptr);
      continue;
    }
    Put(c);
  }
  Put('"');
}

}  // namespace KelVrmlA
