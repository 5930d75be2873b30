/*
 * Builds VRML or XML text in a buffer and hands it to a sink when the buffer fills or is flushed.
 * Enter opens a node, and Run works through the frames of open groups, so nested groups use heap
 * rather than call stack. Nodes write their fields by calling back into the writer, while node_
 * and field_ record the spot for error messages. Line ends are tracked as positions counted over
 * all bytes written, so they hold across flushes. In XML, plain fields become attributes at once,
 * and node fields wait until the start tag is closed.
 */
#include "KelVrmlA/VrmlWriter.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlNode.h"

namespace KelVrmlA {

namespace {

bool IsLineSpecial(char c) {
  // The range test settles ordinary text with one comparison. The cast keeps UTF-8 bytes, which
  // are negative where char is signed, from passing it.
  return static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\0');
}

// VRML 2.0 identifiers: no leading digit, none of the characters that
// separate or start other tokens, and not a keyword. Bytes above 0x7f (UTF-8)
// are allowed.
bool IsVrmlName(std::string_view name) {
  // Matched with case, so "Use" is a valid name and "USE" is not.
  static constexpr std::string_view kKeywords[] = {
      "DEF", "EXTERNPROTO", "FALSE", "IS",        "NULL",     "PROTO",        "ROUTE",
      "TO",  "TRUE",        "USE",   "eventIn", "eventOut", "exposedField", "field"};
  if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '+' || name[0] == '-')
    return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
    if (std::string_view("\"#',.[\\]{}").find(c) != std::string_view::npos) return false;
  }
  return std::find(std::begin(kKeywords), std::end(kKeywords), name) == std::end(kKeywords);
}

// " diffuseColor " and " repeatS FALSE" name the fields diffuseColor and repeatS.
std::string_view FieldName(std::string_view literal) {
  const auto begin = literal.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  literal.remove_prefix(begin);
  // Without a second blank, find gives npos and substr takes the rest.
  return literal.substr(0, literal.find(' '));
}

// In bytes. MakeRoom doubles it as text arrives, or goes straight to a larger size that one
// request needs, up to kBufferSize.
constexpr std::size_t kFirstLooseBuffer = 256;

// The field an X3D node sits in unless its element says otherwise.
std::string_view DefaultContainer(std::string_view type) {
  static constexpr std::pair<std::string_view, std::string_view> kContainers[] = {
      {"Appearance", "appearance"},  {"Material", "material"},      {"ImageTexture", "texture"},
      {"MovieTexture", "texture"},   {"PixelTexture", "texture"},   {"Box", "geometry"},
      {"Cone", "geometry"},          {"Cylinder", "geometry"},      {"ElevationGrid", "geometry"},
      {"Extrusion", "geometry"},     {"IndexedFaceSet", "geometry"}, {"IndexedLineSet", "geometry"},
      {"PointSet", "geometry"},      {"Sphere", "geometry"},        {"Text", "geometry"},
      {"Coordinate", "coord"},       {"Color", "color"},            {"Normal", "normal"},
      {"FontStyle", "fontStyle"},
  };
  for (const auto& [node, container] : kContainers)
    if (node == type) return container;
  return "children";
}

// "USE name" (blanks around allowed): the name, or empty for any other text.
std::string_view UsedName(std::string_view raw) {
  constexpr std::string_view kBlanks = " \t\r\n,";
  const auto begin = raw.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos || raw.substr(begin, 3) != "USE") return {};
  raw.remove_prefix(begin + 3);
  const auto name = raw.find_first_not_of(kBlanks);
  // A result of 0 means no blank after the keyword, so "USEaxis" does not count; npos means that
  // no name follows.
  if (name == 0 || name == std::string_view::npos) return {};
  raw.remove_prefix(name);
  const auto end = raw.find_first_of(kBlanks);
  // Trailing blanks are fine, but a second word is not: "USE a b" gives an empty result.
  if (end != std::string_view::npos && raw.find_first_not_of(kBlanks, end) != std::string_view::npos) return {};
  return raw.substr(0, end);
}

}  // namespace

// A node field met while its owner's attributes are being written. The node is not owned and must
// live until XmlEnter writes it as a child element.
struct VrmlWriter::DeferredNode {
  std::string_view field;
  const TKelVrmlSFNode* node;
};

// An open grouping node whose children Run is writing. It holds the index of the next child and
// the node_ and field_ to put back once the group is closed.
struct VrmlWriter::Frame {
  const TKelVrmlMFNode* group;
  int next;
  // False when only the children list is written.
  bool wholeNode;
  const TKelVrmlSFNode* savedNode;
  std::string_view savedField;
};

TVrmlWriteOptions::TVrmlWriteOptions() : LineBreak(VrmlLineBreak), Precision(VrmlPrecision) {}

TVrmlWriteOptions TVrmlWriteOptions::ForFileName(std::string_view path) {
  struct Suffix {
    std::string_view text;
    TVrmlEncoding encoding;
    bool gzip;
  };
  // No entry is the ending of another, so their order does not matter. Plain .wrl needs no entry,
  // because the default options already mean VRML 2.0 without gzip.
  static constexpr Suffix kSuffixes[] = {
      {".wrl.gz", TVrmlEncoding::Vrml2, true},       {".wrz", TVrmlEncoding::Vrml2, true},
      {".x3dv.gz", TVrmlEncoding::X3dClassic, true}, {".x3dvz", TVrmlEncoding::X3dClassic, true},
      {".x3d.gz", TVrmlEncoding::X3dXml, true},      {".x3dz", TVrmlEncoding::X3dXml, true},
      {".x3dv", TVrmlEncoding::X3dClassic, false},   {".x3d", TVrmlEncoding::X3dXml, false},
  };
  std::string name(path);
  // The cast is needed because tolower is undefined for negative values other than EOF, which
  // bytes above 0x7f can be.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  TVrmlWriteOptions options;
  for (const Suffix& suffix : kSuffixes) {
    if (name.ends_with(suffix.text)) {
      options.Encoding = suffix.encoding;
      options.Gzip = suffix.gzip;
      break;
    }
  }
  return options;
}

// ownSink_ is not constructed yet at this point. That works because the other constructor only
// binds the reference, and ownSink_ is ready before the body could write.
VrmlWriter::VrmlWriter() : VrmlWriter(ownSink_) {}

VrmlWriter::VrmlWriter(TVrmlSink& sink)
    : sink_(sink),
      buffer_(new char[kFirstLooseBuffer]),
      capacity_(kFirstLooseBuffer),
      lineBreak_(VrmlLineBreak),
      separator_(detail::CurrentDecimalSeparator()),
      precision_(detail::CurrentPrecision()) {}

// The number format comes from the options alone, not from the process-wide separator and
// precision. A precision of 0 counts as 1, and 20 counts as 17.
VrmlWriter::VrmlWriter(TVrmlSink& sink, const TVrmlWriteOptions& options)
    : sink_(sink),
      buffer_(new char[kBufferSize]),
      capacity_(kBufferSize),
      lineBreak_(options.LineBreak),
      separator_('.'),
      precision_(std::clamp(options.Precision, 1, 17)),
      document_(true),
      xml_(options.Encoding == TVrmlEncoding::X3dXml) {
  // Checked before any output exists, so a bad line break cannot leave a half-written document.
  if (lineBreak_.find('\0') != std::string::npos) RefuseNul("the line break");
}

// Defined here because destroying frames_ needs the complete Frame. It does not flush: text still
// in the buffer is lost unless Flush or TakeText ran before.
VrmlWriter::~VrmlWriter() = default;

void VrmlWriter::MakeRoom(std::size_t length) {
  // A loose writer starts small, since most loose texts are short.
  if (capacity_ < kBufferSize || used_ + length > kBufferSize) {
    // At full size, 65530 bytes held and 20 more wanted exceed 65536, so the buffer is emptied and
    // keeps its capacity.
    if (used_ + length > kBufferSize) Flush();
    // Must follow the flush, which resets used_. With 250 of 256 bytes used and 20 wanted, the
    // candidates are 512, 270 and 256, so the buffer grows to 512.
    const std::size_t capacity = std::max({std::min(2 * capacity_, kBufferSize), used_ + length, capacity_});
    if (capacity != capacity_) {
      std::unique_ptr<char[]> grown(new char[capacity]);
      std::memcpy(grown.get(), buffer_.get(), used_);
      buffer_ = std::move(grown);
      capacity_ = capacity;
    }
  }
}

void VrmlWriter::PutLarge(std::string_view text) {
  // Buffered text goes out first to keep the order; the large text then bypasses the buffer.
  Flush();
  sink_.Write(text.data(), text.size());
  handedOn_ += text.size();
}

void VrmlWriter::Flush() {
  if (used_ == 0) return;
  // Counted first: a sink that throws ends the write anyway.
  handedOn_ += used_;
  // Cleared before the sink is called, so that a later Flush does not send the same bytes again if
  // the sink throws.
  const std::size_t size = used_;
  used_ = 0;
  sink_.Write(buffer_.get(), size);
}

// The flush is what moves the text into ownText_. A writer made with another sink gets an empty
// string here.
std::string VrmlWriter::TakeText() {
  Flush();
  return std::move(ownText_);
}

// Copies runs of ordinary bytes whole and turns a lone CR, a lone LF or a CR LF pair into one CR
// LF. The state lives in members, not locals, because Quoted passes line ends one character at a
// time and a pair may be split over two calls.
void VrmlWriter::PutLines(std::string_view text, const char* where) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* const run = p;
    while (p < end && !IsLineSpecial(*p)) ++p;
    if (p != run) Put(std::string_view(run, static_cast<std::size_t>(p - run)));
    if (p == end) break;
    const char c = *p++;
    if (c == '\0') {
      if (!keepNul_) RefuseNul(where);
      Put(c);
      continue;
    }
    // For "a", CR, LF from position 0, the CR brings the position and crLineEnd_ to 3, so the LF
    // met at 3 is dropped. Anything written in between moves the position, and the LF then counts
    // as a line end of its own.
    if (c == '\n' && Position() == crLineEnd_) {
      // Used up, so that CR LF LF still gives two line ends.
      crLineEnd_ = UINT64_MAX;  // the LF of a CR LF pair
      continue;
    }
    Put("\r\n");
    lineEnd_ = Position();
    crLineEnd_ = c == '\r' ? lineEnd_ : UINT64_MAX;
  }
}

void VrmlWriter::BeginLines() {
  linesBegin_ = Position();
  // Forgets a CR that ended the previous root node, so an LF that opens this one is not swallowed.
  crLineEnd_ = UINT64_MAX;
}

void VrmlWriter::EndLines() {
  // A root node that wrote nothing, or that already ends in a CR LF made by PutLines, gets no
  // extra one. Positions are compared because the last bytes may have left the buffer.
  if (Position() != linesBegin_ && Position() != lineEnd_) {
    Put("\r\n");
    lineEnd_ = Position();
  }
  crLineEnd_ = UINT64_MAX;
}

// Gives, for example, "Material.diffuseColor", or "the document" while no node is being written.
std::string VrmlWriter::Where() const {
  std::string where = node_ != nullptr ? node_->NodeType : std::string("the document");
  const std::string_view field = FieldName(field_);
  if (!field.empty()) where.append(".").append(field);
  return where;
}

// `write` is the formatter that Plain or Short was about to use. A loose writer still calls it,
// while a document throws before any of the number is written.
void VrmlWriter::NotFinite(double value, std::size_t (*write)(char*, double, char, int)) {
  if (!document_) {
    used_ += write(Room(detail::kMaxNumberLength), value, separator_, precision_);
    return;
  }
  const char* name = std::isnan(value) ? "NaN" : value > 0 ? "infinity" : "-infinity";
  throw EKelVrmlError(std::string("Cannot write ") + name + " in " + Where());
}

void VrmlWriter::RefuseNul(const char* where) const {
  throw EKelVrmlError("Cannot write a NUL character in " + (where != nullptr ? std::string(where) : Where()));
}

// Loose writers accept any name. Both callers skip the check for an empty name, which means a node
// without DEF.
void VrmlWriter::CheckDefName(const TKelVrmlSFNode& node) const {
  if (document_ && !IsVrmlName(node.DefName))
    throw EKelVrmlError("Not a VRML name: '" + node.DefName + "' (DEF of " + node.NodeType + ")");
}

void VrmlWriter::WriteDef(const TKelVrmlSFNode& node) {
  if (node.DefName.empty()) return;
  CheckDefName(node);
  Put("DEF ");
  Put(node.DefName);
  Put(' ');
}

void VrmlWriter::Node(const TKelVrmlSFNode& node, std::string_view container) {
  // Run stops at this depth. XmlEnter calls Node while outer groups are still open, and their
  // frames must stay untouched.
  const std::size_t base = frames_.size();
  Enter(node, container);
  Run(base);
}

void VrmlWriter::Children(const TKelVrmlMFNode& group) {
  const std::size_t base = frames_.size();
  // With wholeNode false, Run ends after the closing bracket and writes neither the group's fields
  // nor a brace.
  frames_.push_back(Frame{&group, 0, false, node_, field_});
  node_ = &group;
  field_ = {};
  PutLineBreak();
  Put("children[");
  Run(base);
}

// Writes a node that has no children whole; opens a grouping node and leaves
// its children to Run.
void VrmlWriter::Enter(const TKelVrmlSFNode& node, std::string_view container) {
  if (xml_) return XmlEnter(node, container);
  if (!node.RawText.empty()) return PutCallerText(node.RawText, "a raw node text");
  const TKelVrmlMFNode* group = node.AsGroup();
  if (group == nullptr) return WriteLeaf(node);
  // Unlike a leaf node, the line break stands before the DEF prefix.
  PutLineBreak();
  WriteDef(node);
  PutCallerText(node.NodeType, "a node type");
  Put('{');
  // The frame keeps the outer node_ and field_, which Run puts back after the group's closing
  // brace.
  frames_.push_back(Frame{group, 0, true, node_, field_});
  node_ = group;
  field_ = {};
  PutLineBreak();
  Put("children[");
}

void VrmlWriter::WriteLeaf(const TKelVrmlSFNode& node) {
  WriteDef(node);
  PutLineBreak();
  PutCallerText(node.NodeType, "a node type");
  Put('{');
  // Restored at the end, so that a later message about the enclosing node names that node and not
  // this one.
  const TKelVrmlSFNode* const savedNode = node_;
  const std::string_view savedField = field_;
  node_ = &node;
  field_ = {};
  node.AppendFieldsText(*this);
  PutLineBreak();
  Put('}');
  node_ = savedNode;
  field_ = savedField;
}

// Each pass writes one child or closes one group. A child that is itself a group lands on top of
// the stack and is finished before its parent goes on.
void VrmlWriter::Run(std::size_t base) {
  while (frames_.size() > base) {
    Frame& top = frames_.back();
    const int count = top.group->ChildCount();
    if (top.next < count) {
      // The index moves on, and `more` is read, before Enter: a pushed frame may reallocate
      // frames_ and leave `top` dangling.
      const TKelVrmlSFNode& child = top.group->ChildAt(top.next++);
      const bool more = top.next < count;
      Enter(child, "children");  // may push a frame: `top` is not used after this
      // A raw text such as "USE axis" would otherwise run into the next
      // child's keyword ("USE axisShape{}"), which readers take as one name.
      if (more && !child.RawText.empty() && !xml_) Put(' ');
      continue;
    }
    if (xml_) {
      // Copied because pop_back destroys the frame that `top` refers to.
      const Frame done = top;
      frames_.pop_back();
      // Lowered before the end tag, which then gets the same indent as its start tag.
      --depth_;
      XmlEndTag(done.group->NodeType);
      node_ = done.savedNode;
      field_ = done.savedField;
      continue;
    }
    PutLineBreak();
    Put(']');
    const Frame done = top;
    frames_.pop_back();
    // A group's own fields follow its children in VRML. By now node_ is this group again, since
    // each child put it back.
    if (done.wholeNode) {
      done.group->AppendFieldsText(*this);
      PutLineBreak();
      Put('}');
    }
    node_ = done.savedNode;
    field_ = done.savedField;
  }
}

// In XML the item is escaped twice, first for the string list and then for the attribute: a"b
// becomes "a\&quot;b". The outer quotes can stay bare because attributes are delimited by single
// quotes.
void VrmlWriter::QuotedItem(std::string_view text) {
  if (!xml_) return Quoted(text);
  Put('"');
  for (char c : text) {
    if (c == '"' || c == '\\') Put('\\');
    XmlChar(c);
  }
  Put('"');
}

void VrmlWriter::XmlChar(char c) {
  switch (c) {
    case '&': return Put("&amp;");
    case '<': return Put("&lt;");
    case '>': return Put("&gt;");
    case '\'': return Put("&apos;");
    case '"': return Put("&quot;");
    // Kept as they are: a reader turns raw line breaks and tabs in an
    // attribute into blanks.
    case '\r': return Put("&#13;");
    case '\n': return Put("&#10;");
    case '\t': return Put("&#9;");
    // RefuseNul does not return, so this case cannot fall through.
    case '\0': RefuseNul(nullptr);
    default: return Put(c);
  }
}

void VrmlWriter::XmlAttribute(std::string_view literal) {
  // The value arrives through later calls, so an attribute stays open until the next one starts or
  // XmlEnter ends the tag.
  if (attributeOpen_) Put('\'');
  Put(' ');
  Put(FieldName(literal));
  Put("='");
  attributeOpen_ = true;
}

// A line of its own for an element inside a root element; root elements
// start their own lines anyway.
void VrmlWriter::XmlIndent() {
  if (depth_ > 0) XmlNewLine();
}

void VrmlWriter::XmlNewLine() {
  if (lineBreak_.empty()) return;
  PutLineBreak();
  for (int i = 0; i < depth_; ++i) Put("  ");
}

void VrmlWriter::XmlEndTag(std::string_view type) {
  XmlNewLine();
  Put("</");
  Put(type);
  Put('>');
}

// Works only while XmlEnter runs AppendFieldsText, as deferred_ points to a list just then. The
// field name kept here later becomes the child's container.
void VrmlWriter::DeferNode(std::string_view literal, const TKelVrmlSFNode& node) {
  deferred_->push_back(DeferredNode{FieldName(literal), &node});
}

// A USE element is named after the type of the node it refers to, which the raw text lacks, so it
// is looked up by DEF name. After a Shape with DEF axis, "USE axis" among children gives <Shape
// USE='axis'/>.
void VrmlWriter::XmlUse(const TKelVrmlSFNode& node, std::string_view container) {
  const std::string_view name = UsedName(node.RawText);
  if (name.empty())
    throw EKelVrmlError("Cannot write a raw node text in the X3D XML encoding: '" + node.RawText + "'");
  const auto type = defTypes_.find(std::string(name));
  if (type == defTypes_.end())
    throw EKelVrmlError("Cannot write USE " + std::string(name) + ": no node before it has that DEF name");
  XmlIndent();
  Put('<');
  Put(type->second);
  Put(" USE='");
  for (char c : name) XmlChar(c);
  Put('\'');
  XmlContainerField(type->second, container);
  Put("/>");
}

// Only where the field differs from X3D's default for the type.
void VrmlWriter::XmlContainerField(std::string_view type, std::string_view container) {
  if (container == DefaultContainer(type)) return;
  Put(" containerField='");
  Put(container);
  Put('\'');
}

// An element: the node's plain fields are its attributes, its node fields
// and children its child elements. A grouping node's children are left to
// Run, like in the VRML encodings.
void VrmlWriter::XmlEnter(const TKelVrmlSFNode& node, std::string_view container) {
  if (!node.RawText.empty()) return XmlUse(node, container);
  if (!IsVrmlName(node.NodeType)) throw EKelVrmlError("Not a VRML name: '" + node.NodeType + "' (node type)");
  XmlIndent();
  Put('<');
  Put(node.NodeType);
  if (!node.DefName.empty()) {
    CheckDefName(node);
    Put(" DEF='");
    for (char c : node.DefName) XmlChar(c);
    Put('\'');
    // A repeated DEF name replaces the type, so a USE takes that of the latest node before it.
    defTypes_[node.DefName] = node.NodeType;
  }
  XmlContainerField(node.NodeType, container);
  const TKelVrmlSFNode* const savedNode = node_;
  const std::string_view savedField = field_;
  std::vector<DeferredNode>* const savedDeferred = deferred_;
  std::vector<DeferredNode> deferred;
  // DeferNode fills this local list while the fields are written, because child elements cannot
  // stand inside an open start tag. The outer pointer is put back before the list goes out of
  // scope.
  deferred_ = &deferred;
  node_ = &node;
  field_ = {};
  node.AppendFieldsText(*this);
  if (attributeOpen_) Put('\'');
  // Must be cleared before any child element starts, or its first attribute would begin with a
  // stray quote.
  attributeOpen_ = false;
  deferred_ = savedDeferred;

  const TKelVrmlMFNode* const group = node.AsGroup();
  const bool hasChildren = group != nullptr && group->ChildCount() > 0;
  if (deferred.empty() && !hasChildren) {
    Put("/>");
  } else {
    Put('>');
    ++depth_;
    // Each node field is written to its end here, on the call stack, and comes before the group's
    // children.
    for (const DeferredNode& field : deferred) Node(*field.node, field.field);
    if (hasChildren) {
      // The frame takes over the rest: Run writes the children, lowers depth_, writes the end tag
      // and restores the saved node and field. That is why this path returns early.
      frames_.push_back(Frame{group, 0, true, savedNode, savedField});
      return;
    }
    --depth_;
    XmlEndTag(node.NodeType);
  }
  node_ = savedNode;
  field_ = savedField;
}

std::string WithCrLf(std::string_view text) {
  VrmlWriter out;
  // Makes PutLines copy a NUL instead of refusing it, so the null `where` below is not used.
  out.keepNul_ = true;
  out.PutLines(text, nullptr);
  return out.TakeText();
}

}  // namespace KelVrmlA
