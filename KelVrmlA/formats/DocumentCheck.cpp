// What a document must hold to be written, checked over the whole document
// before its first byte reaches a sink: a refused document leaves nothing
// behind in any sink.

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/DocumentWriter.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlValues.h"
#include "model/ListAccess.h"
#include "model/NodeWalk.h"
#include "formats/Names.h"
#include "model/UsedName.h"

namespace KelVrmlA {

namespace {

class DocumentCheck final : public NodeWalk {
 public:
  explicit DocumentCheck(const TVrmlFormat& format) : names_(format.Names), xml_(format.XmlText) {}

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
    bool finite = true;
    TVrmlListAccess::ForEach(list, [&finite](double x, double y, double z) {
      finite &= std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
    });
    // Only a list that is not finite is walked again, for the message.
    if (!finite)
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
      return nullptr;
    }
    CheckName(node.NodeType, "node type");
    if (!node.DefName.empty()) {
      CheckName(node.DefName, "DEF of " + node.NodeType);
      if (xml_) defTypes_.emplace(node.DefName, node.NodeType);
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
    node_ = saved_.back().node;
    field_ = saved_.back().field;
    saved_.pop_back();
  }

  std::string Where() const {
    std::string where = node_ != nullptr ? node_->NodeType : std::string("the document");
    if (!field_.empty()) where.append(".").append(field_);
    return where;
  }

  void Finite(double value) {
    if (std::isfinite(value)) [[likely]]
      return;
    const char* name = std::isnan(value) ? "NaN" : value > 0 ? "infinity" : "-infinity";
    throw EKelVrmlError(std::string("Cannot write ") + name + " in " + Where());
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
  const TKelVrmlSFNode* node_ = nullptr;
  std::string_view field_;
  std::vector<Context> saved_;
  std::unordered_map<std::string, std::string> defTypes_;
};

}  // namespace

void CheckDocument(RootNodes roots, const TVrmlFormat& format, const TVrmlWriteOptions& options) {
  DocumentCheck check(format);
  if (options.Indent <= 0) check.LineBreak(options.LineBreak);
  for (const auto& root : roots) check.Walk(*root);
}

}  // namespace KelVrmlA
