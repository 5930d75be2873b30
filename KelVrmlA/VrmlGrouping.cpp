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
  return detail::CreatedOnce(rotation_, 0, 0, 1, 0);
}

TKelVrmlSFVec3F* TVrmlTransform::GetScale() {
  return detail::CreatedOnce(scale_, 1, 1, 1);
}

TKelVrmlSFVec3F* TVrmlTransform::GetTranslation() {
  return detail::CreatedOnce(translation_, 0, 0, 0);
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
  return detail::CreatedOnce(parameter_);
}

TKelVRMLMFString* TVrmlAnchor::GetUrl() {
  return detail::CreatedOnce(url_);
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
