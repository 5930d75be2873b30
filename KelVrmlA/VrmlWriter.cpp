#include "KelVrmlA/VrmlWriter.h"

#include <algorithm>

#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlNode.h"

namespace KelVrmlA {

namespace {

bool IsLineSpecial(char c) {
  return static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\0');
}

// VRML 2.0 identifiers: no leading digit, none of the characters that
// separate or start other tokens, and not a keyword. Bytes above 0x7f (UTF-8)
// are allowed.
bool IsVrmlName(std::string_view name) {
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
  return literal.substr(0, literal.find(' '));
}

constexpr std::size_t kFirstLooseBuffer = 256;

}  // namespace

struct VrmlWriter::Frame {
  const TKelVrmlMFNode* group;
  int next;
  // False when only the children list is written.
  bool wholeNode;
  const TKelVrmlSFNode* savedNode;
  std::string_view savedField;
};

TVrmlWriteOptions::TVrmlWriteOptions() : LineBreak(VrmlLineBreak), Precision(VrmlPrecision) {}

VrmlWriter::VrmlWriter() : VrmlWriter(ownSink_) {}

VrmlWriter::VrmlWriter(TVrmlSink& sink)
    : sink_(sink),
      buffer_(new char[kFirstLooseBuffer]),
      capacity_(kFirstLooseBuffer),
      lineBreak_(VrmlLineBreak),
      separator_(detail::CurrentDecimalSeparator()),
      precision_(detail::CurrentPrecision()) {}

VrmlWriter::VrmlWriter(TVrmlSink& sink, const TVrmlWriteOptions& options)
    : sink_(sink),
      buffer_(new char[kBufferSize]),
      capacity_(kBufferSize),
      lineBreak_(options.LineBreak),
      separator_('.'),
      precision_(std::clamp(options.Precision, 1, 17)),
      document_(true) {
  if (lineBreak_.find('\0') != std::string::npos) RefuseNul("the line break");
}

VrmlWriter::~VrmlWriter() = default;

void VrmlWriter::MakeRoom(std::size_t length) {
  // A loose writer starts small, since most loose texts are short.
  if (capacity_ < kBufferSize || used_ + length > kBufferSize) {
    if (used_ + length > kBufferSize) Flush();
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
  Flush();
  sink_.Write(text.data(), text.size());
  handedOn_ += text.size();
}

void VrmlWriter::Flush() {
  if (used_ == 0) return;
  // Counted first: a sink that throws ends the write anyway.
  handedOn_ += used_;
  const std::size_t size = used_;
  used_ = 0;
  sink_.Write(buffer_.get(), size);
}

std::string VrmlWriter::TakeText() {
  Flush();
  return std::move(ownText_);
}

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
    if (c == '\n' && Position() == crLineEnd_) {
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
  crLineEnd_ = UINT64_MAX;
}

void VrmlWriter::EndLines() {
  if (Position() != linesBegin_ && Position() != lineEnd_) {
    Put("\r\n");
    lineEnd_ = Position();
  }
  crLineEnd_ = UINT64_MAX;
}

std::string VrmlWriter::Where() const {
  std::string where = node_ != nullptr ? node_->NodeType : std::string("the document");
  const std::string_view field = FieldName(field_);
  if (!field.empty()) where.append(".").append(field);
  return where;
}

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

void VrmlWriter::WriteDef(const TKelVrmlSFNode& node) {
  if (node.DefName.empty()) return;
  if (document_ && !IsVrmlName(node.DefName))
    throw EKelVrmlError("Not a VRML name: '" + node.DefName + "' (DEF of " + node.NodeType + ")");
  Put("DEF ");
  Put(node.DefName);
  Put(' ');
}

void VrmlWriter::Node(const TKelVrmlSFNode& node) {
  const std::size_t base = frames_.size();
  Enter(node);
  Run(base);
}

void VrmlWriter::Children(const TKelVrmlMFNode& group) {
  const std::size_t base = frames_.size();
  frames_.push_back(Frame{&group, 0, false, node_, field_});
  node_ = &group;
  field_ = {};
  PutLineBreak();
  Put("children[");
  Run(base);
}

// Writes a node that has no children whole; opens a grouping node and leaves
// its children to Run.
void VrmlWriter::Enter(const TKelVrmlSFNode& node) {
  if (!node.RawText.empty()) {
    if (document_) return PutLines(node.RawText, "a raw node text");
    return Put(node.RawText);
  }
  const TKelVrmlMFNode* group = node.AsGroup();
  if (group == nullptr) return WriteLeaf(node);
  // Unlike a leaf node, the line break stands before the DEF prefix.
  PutLineBreak();
  WriteDef(node);
  if (document_) PutLines(node.NodeType, "a node type");
  else Put(node.NodeType);
  Put('{');
  frames_.push_back(Frame{group, 0, true, node_, field_});
  node_ = group;
  field_ = {};
  PutLineBreak();
  Put("children[");
}

void VrmlWriter::WriteLeaf(const TKelVrmlSFNode& node) {
  WriteDef(node);
  PutLineBreak();
  if (document_) PutLines(node.NodeType, "a node type");
  else Put(node.NodeType);
  Put('{');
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

void VrmlWriter::Run(std::size_t base) {
  while (frames_.size() > base) {
    Frame& top = frames_.back();
    const int count = top.group->ChildCount();
    if (top.next < count) {
      const TKelVrmlSFNode& child = top.group->ChildAt(top.next++);
      const bool more = top.next < count;
      Enter(child);  // may push a frame: `top` is not used after this
      // A raw text such as "USE axis" would otherwise run into the next
      // child's keyword ("USE axisShape{}"), which readers take as one name.
      if (more && !child.RawText.empty()) Put(' ');
      continue;
    }
    PutLineBreak();
    Put(']');
    const Frame done = top;
    frames_.pop_back();
    if (done.wholeNode) {
      done.group->AppendFieldsText(*this);
      PutLineBreak();
      Put('}');
    }
    node_ = done.savedNode;
    field_ = done.savedField;
  }
}

std::string WithCrLf(std::string_view text) {
  VrmlWriter out;
  out.keepNul_ = true;
  out.PutLines(text, nullptr);
  return out.TakeText();
}

}  // namespace KelVrmlA
