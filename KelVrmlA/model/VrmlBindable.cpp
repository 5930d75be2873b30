/*
 * Holds the fields of the viewpoint and background nodes and reports them to a field visitor. The
 * Get methods return a field for editing, while the Find methods may return null and so tell
 * whether a field exists. For a viewpoint, PositionValue and OrientationValue give a plain value
 * with a fallback. DescribeFields relies on Find, so reporting a node leaves it unchanged.
 */
#include "KelVrmlA/VrmlBindable.h"

#include <cmath>

#include "KelVrmlA/VrmlFields.h"
#include "model/OptionalFields.h"

namespace KelVrmlA {

TVrmlViewpoint::TVrmlViewpoint() { SetNodeType("Viewpoint"); }
TVrmlViewpoint::~TVrmlViewpoint() = default;

// The starting rotation 0 0 1 0 has to match the fallback in OrientationValue, or reading a
// viewpoint would give different answers with and without the field.
TKelVRMLSFRotation* TVrmlViewpoint::GetOrientation() {
  return orientation_.Get(0, 0, 1, 0);
}
const TKelVRMLSFRotation* TVrmlViewpoint::FindOrientation() const { return orientation_.Find(); }

TKelVrmlSFVec3F* TVrmlViewpoint::GetPosition() {
  return position_.Get(0, 0, 10);
}
const TKelVrmlSFVec3F* TVrmlViewpoint::FindPosition() const { return position_.Find(); }

TKelVrmlSFVec3F TVrmlViewpoint::PositionValue() const { return ValueOr(position_.Find(), TKelVrmlSFVec3F(0, 0, 10)); }
TKelVRMLSFRotation TVrmlViewpoint::OrientationValue() const {
  return ValueOr(orientation_.Find(), TKelVRMLSFRotation(0, 0, 1, 0));
}

void TVrmlViewpoint::DescribeFields(TVrmlFieldVisitor& visitor) const {
  DescribeFlag(visitor, "jump", Jump);
  // A tolerance is used because the angle may come from a calculation: 0.7853982 counts as the
  // default and is left out, 0.79 is written. The negated form also sends NaN to the visitor,
  // since a comparison with NaN is false.
  if (!(std::fabs(FieldOfView - 0.785398) < 0.000001))
    visitor.Float("fieldOfView", FieldOfView, TVrmlNumberForm::Plain);
  if (!Description.empty()) visitor.String("description", Description);
  // Existence decides here, not the value: a position still holding 0 0 10 is reported too.
  if (const auto* orientation = orientation_.Find()) visitor.Rotation("orientation", *orientation);
  if (const auto* position = position_.Find()) visitor.Vec3("position", *position, TVrmlNumberForm::Short);
}

TVrmlBackground::TVrmlBackground() { SetNodeType("Background"); }
TVrmlBackground::~TVrmlBackground() = default;

TKelVRMLMFColor* TVrmlBackground::GetGroundColor() {
  return groundColor_.Get();
}
const TKelVRMLMFColor* TVrmlBackground::FindGroundColor() const { return groundColor_.Find(); }

TKelVRMLMFColor* TVrmlBackground::GetSkyColor() {
  return skyColor_.Get();
}
const TKelVRMLMFColor* TVrmlBackground::FindSkyColor() const { return skyColor_.Find(); }

TKelVRMLMFFloat* TVrmlBackground::GetSkyAngle() {
  return skyAngle_.Get();
}
const TKelVRMLMFFloat* TVrmlBackground::FindSkyAngle() const { return skyAngle_.Find(); }

void TVrmlBackground::DescribeFields(TVrmlFieldVisitor& visitor) const {
  DescribeList(visitor, "skyColor", skyColor_.Find());
  DescribeList(visitor, "groundColor", groundColor_.Find());
  DescribeList(visitor, "skyAngle", skyAngle_.Find());
  DescribeList(visitor, "groundAngle", GroundAngle.get());
  DescribeList(visitor, "topUrl", TopUrl.get());
  DescribeList(visitor, "bottomUrl", BottomUrl.get());
  DescribeList(visitor, "rightUrl", RightUrl.get());
  DescribeList(visitor, "leftUrl", LeftUrl.get());
  DescribeList(visitor, "backUrl", BackUrl.get());
  DescribeList(visitor, "frontUrl", FrontUrl.get());
}

}  // namespace KelVrmlA
