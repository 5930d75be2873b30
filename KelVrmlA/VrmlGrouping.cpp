#include "KelVrmlA/VrmlGrouping.h"

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlCoordColorText.h"
#include "KelVrmlA/VrmlShape.h"

namespace KelVrmlA {

TKelVRMLMFNode1::TKelVRMLMFNode1() = default;
TKelVRMLMFNode1::~TKelVRMLMFNode1() = default;

TVrmlGroup* TKelVRMLMFNode1::AddGroup() { return AddNew<TVrmlGroup>(); }
TVrmlShape* TKelVRMLMFNode1::AddShape() { return AddNew<TVrmlShape>(); }
TVrmlText* TKelVRMLMFNode1::AddText() { return AddNew<TVrmlText>(); }
TVrmlTransform* TKelVRMLMFNode1::AddTransform() { return AddNew<TVrmlTransform>(); }
TVrmlViewpoint* TKelVRMLMFNode1::AddViewpoint() { return AddNew<TVrmlViewpoint>(); }

void TKelVRMLMFNode1::AppendFieldsText(VrmlWriter& out) const {
  if (BBoxCenter) {
    out.Field(" bboxCenter ");
    BBoxCenter->AppendPlainText(out);
  }
  if (BBoxSize) {
    out.Field(" bboxSize ");
    BBoxSize->AppendPlainText(out);
  }
}

TVrmlGroup::TVrmlGroup() { SetNodeType("Group"); }

TVrmlTransform::TVrmlTransform() { SetNodeType("Transform"); }
TVrmlTransform::~TVrmlTransform() = default;

TKelVRMLSFRotation* TVrmlTransform::GetRotation() {
  if (!rotation_) rotation_ = std::make_unique<TKelVRMLSFRotation>(0, 0, 1, 0);
  return rotation_.get();
}

TKelVrmlSFVec3F* TVrmlTransform::GetScale() {
  if (!scale_) scale_ = std::make_unique<TKelVrmlSFVec3F>(1, 1, 1);
  return scale_.get();
}

TKelVrmlSFVec3F* TVrmlTransform::GetTranslation() {
  if (!translation_) translation_ = std::make_unique<TKelVrmlSFVec3F>(0, 0, 0);
  return translation_.get();
}

void TVrmlTransform::AppendFieldsText(VrmlWriter& out) const {
  TKelVRMLMFNode1::AppendFieldsText(out);
  out.OptionalField(" center ", Center.get());
  out.OptionalField(" scale ", scale_.get());
  out.OptionalField(" translation ", translation_.get());
  out.OptionalField(" rotation ", rotation_.get());
  out.OptionalField(" scaleOrientation ", ScaleOrientation.get());
}

TVrmlAnchor::TVrmlAnchor() { SetNodeType("Anchor"); }
TVrmlAnchor::~TVrmlAnchor() = default;

TKelVRMLMFString* TVrmlAnchor::GetParameter() {
  if (!parameter_) parameter_ = std::make_unique<TKelVRMLMFString>();
  return parameter_.get();
}

TKelVRMLMFString* TVrmlAnchor::GetUrl() {
  if (!url_) url_ = std::make_unique<TKelVRMLMFString>();
  return url_.get();
}

void TVrmlAnchor::AppendFieldsText(VrmlWriter& out) const {
  if (!url_) return;
  TKelVRMLMFNode1::AppendFieldsText(out);
  out.OptionalField(" parameter ", parameter_.get());
  if (!Description.empty()) {
    out.Field(" description ");
    out.Quoted(Description);
  }
  out.OptionalField(" url ", url_.get());
}

}  // namespace KelVrmlA
