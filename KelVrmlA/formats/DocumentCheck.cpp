// What a document must hold to be written, checked over the whole document
// before its first byte reaches a sink: a refused document leaves nothing
// behind in any sink.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/DocumentWriter.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlValues.h"
#include "model/ListAccess.h"
#include "model/NodeWalk.h"
#include "formats/Names.h"
#include "model/UsedName.h"
#include "numbers/NumberText.h"

namespace KelVrmlA {

namespace {

class DocumentCheck final : public NodeWalk {
 public:
  DocumentCheck(const TVrmlFormat& format, const TVrmlWriteOptions& options)
      : names_(format.Names), xml_(format.XmlText), precision_(detail::ClampPrecision(options.Precision)) {}

  void LineBreak(std::string_view text) {
    CheckText(text, "the line break");
    // Between elements XML can hold white space only.
    if (xml_ && text.find_first_not_of(" \t\r\n") != std::string_view::npos)
      throw EKelVrmlError(
          "Cannot write the line break in X3D XML: only blanks, tabs and line ends stand between elements");
  }

  void Bool(std::string_view, bool) override {}
  void Int32(std::string_view, std::int32_t) override {}
  void Float(std::string_view name, double value, TVrmlNumberForm) override {
    field_ = name;
    Finite(value);
  }
  void String(std::string_view name, std::string_view text) override {
    field_ = name;
    CheckText(text, nullptr);
  }
  void Strings(std::string_view name, std::span<const std::string> items, TVrmlStringsForm) override {
    field_ = name;
    for (const std::string& item : items) CheckText(item, nullptr);
  }
  void Vec3(std::string_view name, const TKelVrmlSFVec3F& value, TVrmlNumberForm) override {
    field_ = name;
    Finite(value.X);
    Finite(value.Y);
    Finite(value.Z);
  }
  void Rotation(std::string_view name, const TKelVRMLSFRotation& value) override {
    field_ = name;
    Finite(value.X());
    Finite(value.Y());
    Finite(value.Z());
    Finite(value.Angle);
  }
  // Colors are within 0..1 by their own rules.
  void Color(std::string_view, const TKelVRMLSFColor&) override {}
  void Colors(std::string_view, const TKelVRMLMFColor&) override {}
  void Int32s(std::string_view, const TKelVRMLMFInt32&) override {}
  void Floats(std::string_view name, const TKelVRMLMFFloat& list) override {
    field_ = name;
    for (double value : list.Values()) Finite(value);
  }
  void Vec3s(std::string_view name, const TKelVrmlMFVec3F& list) override {
    field_ = name;
    bool safe = true;
    TVrmlListAccess::ForEach(list, [&safe](double x, double y, double z) {
      safe &= std::fabs(x) <= kSafeForFloats && std::fabs(y) <= kSafeForFloats && std::fabs(z) <= kSafeForFloats;
    });
    // Only a list with a number that may not be finite to its readers is
    // walked again, for the message.
    if (!safe)
      TVrmlListAccess::ForEach(list, [this](double x, double y, double z) {
        Finite(x);
        Finite(y);
        Finite(z);
      });
  }
  void Node(std::string_view name, const TKelVrmlSFNode& node) override {
    field_ = name;
    Walk(node, name);
  }

 protected:
  const TKelVrmlMFNode* Open(const TKelVrmlSFNode& node, std::string_view, bool) override {
    if (!node.RawText.empty()) {
      CheckText(node.RawText, "a raw node text");
      if (xml_) CheckUse(node.RawText);
      CheckUseOutsideItself(node.RawText);
      return nullptr;
    }
    CheckName(node.NodeType, "node type");
    CheckNodeTypeForReaders(node.NodeType);
    if (!node.DefName.empty()) {
      CheckName(node.DefName, "DEF of " + node.NodeType);
      if (xml_) defTypes_.emplace(node.DefName, node.NodeType);
      OpenDef(node);
    }
    saved_.push_back(Context{node_, field_});
    node_ = &node;
    field_ = {};
    node.DescribeFields(*this);
    const TKelVrmlMFNode* group = node.AsGroup();
    if (group != nullptr) return group;
    Restore();
    return nullptr;
  }

  void Close(const TKelVrmlMFNode&, bool) override { Restore(); }

 private:
  struct Context {
    const TKelVrmlSFNode* node;
    std::string_view field;
  };

  void Restore() {
    if (!node_->DefName.empty()) openDefs_.erase(node_);
    node_ = saved_.back().node;
    field_ = saved_.back().field;
    saved_.pop_back();
  }

  std::string Where() const {
    std::string where = node_ != nullptr ? node_->NodeType : std::string("the document");
    if (!field_.empty()) where.append(".").append(field_);
    return where;
  }

  // Any number up to this size is written as one that a float holds, at
  // every precision.
  static constexpr double kSafeForFloats = 3.4e38;

  void Finite(double value) {
    if (std::fabs(value) <= kSafeForFloats) [[likely]]
      return;
    if (!std::isfinite(value)) {
      const char* name = std::isnan(value) ? "NaN" : value > 0 ? "infinity" : "-infinity";
      throw EKelVrmlError(std::string("Cannot write ") + name + " in " + Where());
    }
    InFloatRange(value);
  }

  // Readers keep every number of these fields as a float: a larger one, as
  // it is written, would read as infinity.
  void InFloatRange(double value) const {
    char text[detail::kMaxNumberLength];
    const std::size_t length = detail::WritePlain(text, value, '.', precision_);
    float read = 0;
    if (std::from_chars(text, text + length, read).ec == std::errc()) return;
    throw EKelVrmlError("Cannot write " + std::string(text, length) + " in " + Where() +
                        ": readers keep numbers as floats, which end at 3.4E38");
  }

  // Some readers of VRML 2.0 read X3D as well, and stop at an X3D statement
  // where a node type stands.
  void CheckNodeTypeForReaders(const std::string& type) const {
    if (names_ == TVrmlNameRules::Vrml && IsX3dStatement(type))
      throw EKelVrmlError("Not a VRML node type: '" + type + "' (readers of X3D take it for their statement)");
  }

  // A DEF name is in use from its node on; while that node is written, USE
  // of the name would make the node its own child, a cycle readers refuse or
  // loop on.
  void OpenDef(const TKelVrmlSFNode& node) {
    lastDef_[node.DefName] = &node;
    openDefs_.insert(&node);
  }

  void CheckUseOutsideItself(const std::string& raw) const {
    const std::string_view name = UsedName(raw);
    if (name.empty()) return;
    const auto def = lastDef_.find(std::string(name));
    if (def != lastDef_.end() && openDefs_.contains(def->second))
      throw EKelVrmlError("Cannot write USE " + std::string(name) + " inside the node it names (" +
                          def->second->NodeType + " " + std::string(name) + ")");
  }

  // `what` names the text for messages; nullptr: the current field.
  void CheckText(std::string_view text, const char* what) {
    if (text.find('\0') != std::string_view::npos)
      throw EKelVrmlError("Cannot write a NUL character in " + (what != nullptr ? std::string(what) : Where()));
    if (!xml_) return;
    const std::size_t bad = FirstNonXmlByte(text);
    if (bad == std::string_view::npos) return;
    const std::string where = what != nullptr ? std::string(what) : Where();
    const auto byte = static_cast<unsigned char>(text[bad]);
    if (byte < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", byte);
      throw EKelVrmlError("Cannot write the control character " + std::string(code) + " in " + where +
                          " in X3D XML");
    }
    throw EKelVrmlError("Cannot write " + where + " in X3D XML: it is not UTF-8 text that XML allows");
  }

  void CheckName(const std::string& name, const std::string& what) const {
    if (!IsName(name, names_))
      throw EKelVrmlError("Not " + std::string(NameKind(names_)) + ": '" + name + "' (" + what + ")");
  }

  void CheckUse(const std::string& raw) const {
    const std::string_view name = UsedName(raw);
    if (name.empty()) throw EKelVrmlError("Cannot write a raw node text in the X3D XML encoding: '" + raw + "'");
    if (defTypes_.find(std::string(name)) == defTypes_.end())
      throw EKelVrmlError("Cannot write USE " + std::string(name) + ": no node before it has that DEF name");
  }

  const TVrmlNameRules names_;
  const bool xml_;
  const int precision_;
  const TKelVrmlSFNode* node_ = nullptr;
  std::string_view field_;
  std::vector<Context> saved_;
  std::unordered_map<std::string, std::string> defTypes_;
  // The node each DEF name stands for so far, and those still being written.
  std::unordered_map<std::string, const TKelVrmlSFNode*> lastDef_;
  std::unordered_set<const TKelVrmlSFNode*> openDefs_;
};

}  // namespace

void CheckDocument(RootNodes roots, const TVrmlFormat& format, const TVrmlWriteOptions& options) {
  DocumentCheck check(format, options);
  if (options.Indent <= 0) check.LineBreak(options.LineBreak);
  for (const auto& root : roots) check.Walk(*root);
}

}  // namespace KelVrmlA
