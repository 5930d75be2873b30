/*
 * Writes viewpoint and background nodes, leaving out simple fields that still hold their initial
 * value. The Get methods create a field object on first use, while the Find methods only look it
 * up. AppendFieldsText goes through Find, so writing a node does not add fields to it. The order
 * of its calls is the order of the fields in the text.
 */
#include "KelVrmlA/VrmlBindable.h"

#include <cmath>

namespace KelVrmlA {

TVrmlViewpoint::TVrmlViewpoint() { SetNodeType("Viewpoint"); }
TVrmlViewpoint::~TVrmlViewpoint() = default;

TKelVRMLSFRotation* TVrmlViewpoint::GetOrientation() {
  return orientation_.Get(0, 0, 1, 0);
}
const TKelVRMLSFRotation* TVrmlViewpoint::FindOrientation() const { return orientation_.Find(); }

TKelVrmlSFVec3F* TVrmlViewpoint::GetPosition() {
  return position_.Get(0, 0, 10);
}
const TKelVrmlSFVec3F* TVrmlViewpoint::FindPosition() const { return position_.Find(); }

void TVrmlViewpoint::AppendFieldsText(VrmlWriter& out) const {
  if (!Jump) {
    out.Field(" jump ");
    out.Bool(false);
  }
  // Written as a negated "less than" so that a NaN is written too. 0.7853985 is within a millionth
  // and stays out; 0.79 is written.
  if (!(std::fabs(FieldOfView - 0.785398) < 0.000001)) {
    out.Field(" fieldOfView ");
    out.Plain(FieldOfView);
  }
  if (!Description.empty()) {
    out.Field(" description ");
    out.Quoted(Description);
  }
  // Not compared with a default: once GetOrientation or GetPosition has created the object, it is
  // passed on even with its starting values.
  out.OptionalField(" orientation ", orientation_.Find());
  out.OptionalField(" position ", position_.Find());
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

void TVrmlBackground::AppendFieldsText(VrmlWriter& out) const {
  out.OptionalField(" skyColor ", skyColor_.Find());
  out.OptionalField(" groundColor ", groundColor_.Find());
  out.OptionalField(" skyAngle ", skyAngle_.Find());
  // This list and the URLs are public pointers, null until a caller assigns them.
  out.OptionalField(" groundAngle ", GroundAngle.get());
  out.OptionalField(" topUrl ", TopUrl.get());
  out.OptionalField(" bottomUrl ", BottomUrl.get());
  out.OptionalField(" rightUrl ", RightUrl.get());
  out.OptionalField(" leftUrl ", LeftUrl.get());
  out.OptionalField(" backUrl ", BackUrl.get());
  out.OptionalField(" frontUrl ", FrontUrl.get());
}

}  // namespace KelVrmlA
