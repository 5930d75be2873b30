/*
 * Implements the grouping nodes: group, transform, anchor and billboard, on top of a common base
 * that creates typed children and reports the bounding box. Each derived DescribeFields calls the
 * base version and adds its own fields. The transform offers Value methods that read a field or
 * its default, so callers can compute with it without testing for null. Children are not reported
 * here, only fields.
 */
#include "KelVrmlA/VrmlGrouping.h"

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlCoordColorText.h"
#include "KelVrmlA/VrmlFields.h"
#include "model/OptionalFields.h"
#include "KelVrmlA/VrmlShape.h"

namespace KelVrmlA {

TKelVRMLMFNode1::TKelVRMLMFNode1() = default;
TKelVRMLMFNode1::~TKelVRMLMFNode1() = default;

// These typed methods return a raw pointer to the new child for filling in.
TVrmlBillboard* TKelVRMLMFNode1::AddBillboard() { return AddNew<TVrmlBillboard>(); }
TVrmlGroup* TKelVRMLMFNode1::AddGroup() { return AddNew<TVrmlGroup>(); }
TVrmlShape* TKelVRMLMFNode1::AddShape() { return AddNew<TVrmlShape>(); }
TVrmlText* TKelVRMLMFNode1::AddText() { return AddNew<TVrmlText>(); }
TVrmlTransform* TKelVRMLMFNode1::AddTransform() { return AddNew<TVrmlTransform>(); }
TVrmlViewpoint* TKelVRMLMFNode1::AddViewpoint() { return AddNew<TVrmlViewpoint>(); }

// Both bounding box values are optional and independent: one can be written without the other.
// Derived nodes have to call this themselves, as their override replaces it.
void TKelVRMLMFNode1::DescribeFields(TVrmlFieldVisitor& visitor) const {
  if (BBoxCenter) visitor.Vec3("bboxCenter", *BBoxCenter, TVrmlNumberForm::Plain);
  if (BBoxSize) visitor.Vec3("bboxSize", *BBoxSize, TVrmlNumberForm::Plain);
}

TVrmlGroup::TVrmlGroup() { SetNodeType("Group"); }

TVrmlTransform::TVrmlTransform() { SetNodeType("Transform"); }
TVrmlTransform::~TVrmlTransform() = default;

TKelVRMLSFRotation* TVrmlTransform::GetRotation() {
  return rotation_.Get(0, 0, 1, 0);
}
const TKelVRMLSFRotation* TVrmlTransform::FindRotation() const { return rotation_.Find(); }

// Scale starts at 1 1 1, the neutral factor; starting from zeros would collapse the children to a
// point.
TKelVrmlSFVec3F* TVrmlTransform::GetScale() {
  return scale_.Get(1, 1, 1);
}
const TKelVrmlSFVec3F* TVrmlTransform::FindScale() const { return scale_.Find(); }

TKelVrmlSFVec3F* TVrmlTransform::GetTranslation() {
  return translation_.Get(0, 0, 0);
}
const TKelVrmlSFVec3F* TVrmlTransform::FindTranslation() const { return translation_.Find(); }

// The Value methods repeat the defaults of the matching Get methods, so both must change together.
// A transform without fields reads as no movement, rotation by angle 0 and scale 1 1 1, that is,
// no change at all.
TKelVrmlSFVec3F TVrmlTransform::TranslationValue() const { return ValueOr(translation_.Find(), TKelVrmlSFVec3F()); }
TKelVRMLSFRotation TVrmlTransform::RotationValue() const {
  return ValueOr(rotation_.Find(), TKelVRMLSFRotation(0, 0, 1, 0));
}
TKelVrmlSFVec3F TVrmlTransform::ScaleValue() const { return ValueOr(scale_.Find(), TKelVrmlSFVec3F(1, 1, 1)); }
// Center and ScaleOrientation are public pointers without a Get method, so the fallback is applied
// to the pointer directly.
TKelVrmlSFVec3F TVrmlTransform::CenterValue() const { return ValueOr(Center.get(), TKelVrmlSFVec3F()); }
TKelVRMLSFRotation TVrmlTransform::ScaleOrientationValue() const {
  return ValueOr(ScaleOrientation.get(), TKelVRMLSFRotation(0, 0, 1, 0));
}

// Values are written once they exist, whatever they hold.
void TVrmlTransform::DescribeFields(TVrmlFieldVisitor& visitor) const {
  using enum TVrmlNumberForm;
  // The base goes first, so the bounding box precedes the transform's own fields.
  TKelVRMLMFNode1::DescribeFields(visitor);
  if (Center) visitor.Vec3("center", *Center, Short);
  if (const auto* scale = scale_.Find()) visitor.Vec3("scale", *scale, Short);
  if (const auto* translation = translation_.Find()) visitor.Vec3("translation", *translation, Short);
  if (const auto* rotation = rotation_.Find()) visitor.Rotation("rotation", *rotation);
  if (ScaleOrientation) visitor.Rotation("scaleOrientation", *ScaleOrientation);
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

void TVrmlAnchor::DescribeFields(TVrmlFieldVisitor& visitor) const {
  // Without a url field the anchor reports nothing, not even its bounding box or description. The
  // test looks at existence only: a url list that exists but has no strings passes.
  if (url_.Find() == nullptr) return;
  TKelVRMLMFNode1::DescribeFields(visitor);
  DescribeList(visitor, "parameter", parameter_.Find());
  if (!Description.empty()) visitor.String("description", Description);
  // The pointer cannot be null after the early return above. Describe is called directly, so the
  // list reaches the visitor even when it is empty.
  url_.Find()->Describe(visitor, "url");
}

TVrmlBillboard::TVrmlBillboard() { SetNodeType("Billboard"); }

void TVrmlBillboard::DescribeFields(TVrmlFieldVisitor& visitor) const {
  TKelVRMLMFNode1::DescribeFields(visitor);
  const TKelVrmlSFVec3F& axis = AxisOfRotation;
  // One differing component is enough to write the whole axis: 0 1 0 is skipped, while 0 0 0 is
  // written because Y is not 1.
  if (axis.X != 0 || axis.Y != 1 || axis.Z != 0) visitor.Vec3("axisOfRotation", axis, TVrmlNumberForm::Short);
}

}  // namespace KelVrmlA
