/*
 * Builds grouping nodes and writes their fields. The Add methods append a new child that the
 * node's own list keeps, and the Get methods create an optional field with its starting value.
 * Writing uses the Find methods instead, so that producing text adds no field. Derived nodes write
 * the shared bounding box fields ahead of their own.
 */
#include "KelVrmlA/VrmlGrouping.h"

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlCoordColorText.h"
#include "KelVrmlA/VrmlShape.h"

namespace KelVrmlA {

TKelVRMLMFNode1::TKelVRMLMFNode1() = default;
TKelVRMLMFNode1::~TKelVRMLMFNode1() = default;

// The returned pointer is for configuring only: the child list owns the node and destroys it with
// the parent.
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
  // An angle of 0 about the z axis turns nothing, so a rotation just created leaves the children
  // as they were.
  return rotation_.Get(0, 0, 1, 0);
}
const TKelVRMLSFRotation* TVrmlTransform::FindRotation() const { return rotation_.Find(); }

TKelVrmlSFVec3F* TVrmlTransform::GetScale() {
  // Starts at 1, not 0: a zero scale would collapse the children to a point.
  return scale_.Get(1, 1, 1);
}
const TKelVrmlSFVec3F* TVrmlTransform::FindScale() const { return scale_.Find(); }

TKelVrmlSFVec3F* TVrmlTransform::GetTranslation() {
  return translation_.Get(0, 0, 0);
}
const TKelVrmlSFVec3F* TVrmlTransform::FindTranslation() const { return translation_.Find(); }

void TVrmlTransform::AppendFieldsText(VrmlWriter& out) const {
  TKelVRMLMFNode1::AppendFieldsText(out);
  out.OptionalField(" center ", Center.get());
  out.OptionalField(" scale ", scale_.Find());
  out.OptionalField(" translation ", translation_.Find());
  out.OptionalField(" rotation ", rotation_.Find());
  out.OptionalField(" scaleOrientation ", ScaleOrientation.get());
}

TVrmlAnchor::TVrmlAnchor() { SetNodeType("Anchor"); }
TVrmlAnchor::~TVrmlAnchor() = default;

TKelVRMLMFString* TVrmlAnchor::GetParameter() {
  return parameter_.Get();
}
const TKelVRMLMFString* TVrmlAnchor::FindParameter() const { return parameter_.Find(); }

TKelVRMLMFString* TVrmlAnchor::GetUrl() {
  return url_.Get();
}
const TKelVRMLMFString* TVrmlAnchor::FindUrl() const { return url_.Find(); }

void TVrmlAnchor::AppendFieldsText(VrmlWriter& out) const {
  // Without a url object no field is written, not even the bounding box; the children still are,
  // since AppendText writes them separately.
  if (url_.Find() == nullptr) return;
  TKelVRMLMFNode1::AppendFieldsText(out);
  out.OptionalField(" parameter ", parameter_.Find());
  if (!Description.empty()) {
    out.Field(" description ");
    out.Quoted(Description);
  }
  out.OptionalField(" url ", url_.Find());
}

}  // namespace KelVrmlA
