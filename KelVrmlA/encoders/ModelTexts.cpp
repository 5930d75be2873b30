// The texts of single nodes and values, outside a document: the encoders'
// view of the model, kept out of the model itself.

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlValues.h"
#include "encoders/Encoders.h"

namespace KelVrmlA {

// Appends to an empty string, as the other GetText methods below do, so both forms give the same
// text.
std::string TKelVrmlSFVec3F::GetText(const TVrmlWriteOptions& options) const {
  std::string text;
  AppendText(text, options);
  return text;
}

// Existing content of the string is kept. The field name is empty because AppendValueText switches
// the encoder to values only, where names are not written.
void TKelVrmlSFVec3F::AppendText(std::string& text, const TVrmlWriteOptions& options) const {
  AppendValueText(text, options, [this](TVrmlFieldVisitor& v) { v.Vec3({}, *this, TVrmlNumberForm::Short); });
}

// Differs from GetText in the number form alone: Plain instead of Short.
std::string TKelVrmlSFVec3F::GetPlainText(const TVrmlWriteOptions& options) const {
  std::string text;
  AppendValueText(text, options, [this](TVrmlFieldVisitor& v) { v.Vec3({}, *this, TVrmlNumberForm::Plain); });
  return text;
}

std::string TKelVRMLSFRotation::GetText(const TVrmlWriteOptions& options) const {
  std::string text;
  AppendText(text, options);
  return text;
}

// No number form is passed, as the encoder decides it: the XML one writes the axis and the angle
// without the short form.
void TKelVRMLSFRotation::AppendText(std::string& text, const TVrmlWriteOptions& options) const {
  AppendValueText(text, options, [this](TVrmlFieldVisitor& v) { v.Rotation({}, *this); });
}

std::string TKelVRMLSFColor::GetText(const TVrmlWriteOptions& options) const {
  std::string text;
  AppendText(text, options);
  return text;
}

void TKelVRMLSFColor::AppendText(std::string& text, const TVrmlWriteOptions& options) const {
  AppendValueText(text, options, [this](TVrmlFieldVisitor& v) { v.Color({}, *this); });
}

std::string TKelVRMLMFType::GetText(const TVrmlWriteOptions& options) const {
  std::string text;
  AppendText(text, options);
  return text;
}

// Describe lets each list type choose the visitor method that fits its items, so this one body
// serves them all.
void TKelVRMLMFType::AppendText(std::string& text, const TVrmlWriteOptions& options) const {
  AppendValueText(text, options, [this](TVrmlFieldVisitor& v) { Describe(v, {}); });
}

std::string TKelVrmlSFNode::GetText(const TVrmlWriteOptions& options) const {
  std::string text;
  AppendText(text, options);
  return text;
}

// Uses Walk, so field names are kept. The encoder is new for each call, so in the XML encoding a
// raw USE text resolves only against DEF names inside this node, and throws otherwise.
void TKelVrmlSFNode::AppendText(std::string& text, const TVrmlWriteOptions& options) const {
  AppendLooseText(text, options, [this](Encoder& encoder) { encoder.Walk(*this); });
}

// Describes the fields straight to the encoder without Walk, so the node's own type and DEF name
// are left out. In the XML encoding no start tag is open then, and node fields are written as
// elements at once instead of being queued.
std::string TKelVrmlSFNode::GetFieldsText(const TVrmlWriteOptions& options) const {
  std::string text;
  AppendLooseText(text, options, [this](Encoder& encoder) { DescribeFields(encoder); });
  return text;
}

// Leaves out the group's own type and its other fields. The classic encoding still writes the
// children keyword and brackets, while XML gives just the child elements.
std::string TKelVrmlMFNode::GetChildrenText(const TVrmlWriteOptions& options) const {
  std::string text;
  AppendLooseText(text, options, [this](Encoder& encoder) { encoder.Children(*this); });
  return text;
}

}  // namespace KelVrmlA
