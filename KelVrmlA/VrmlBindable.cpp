#include "KelVrmlA/VrmlBindable.h"

#include <cmath>

namespace KelVrmlA {

TVrmlViewpoint::TVrmlViewpoint() { SetNodeType("Viewpoint"); }
TVrmlViewpoint::~TVrmlViewpoint() = default;

TKelVRMLSFRotation* TVrmlViewpoint::GetOrientation() {
  return detail::CreatedOnce(orientation_, 0, 0, 1, 0);
}

TKelVrmlSFVec3F* TVrmlViewpoint::GetPosition() {
  return detail::CreatedOnce(position_, 0, 0, 10);
}

void TVrmlViewpoint::AppendFieldsText(VrmlWriter& out) const {
  if (!Jump) out.Field(" jump FALSE");
  if (!(std::fabs(FieldOfView - 0.785398) < 0.000001)) {
    out.Field(" fieldOfView ");
    out.Plain(FieldOfView);
  }
  if (!Description.empty()) {
    out.Field(" description ");
    out.Quoted(Description);
  }
  out.OptionalField(" orientation ", orientation_.get());
  out.OptionalField(" position ", position_.get());
}

TVrmlBackground::TVrmlBackground() { SetNodeType("Background"); }
TVrmlBackground::~TVrmlBackground() = default;

TKelVRMLMFColor* TVrmlBackground::GetGroundColor() {
  return detail::CreatedOnce(groundColor_);
}

TKelVRMLMFColor* TVrmlBackground::GetSkyColor() {
  return detail::CreatedOnce(skyColor_);
}

TKelVRMLMFFloat* TVrmlBackground::GetSkyAngle() {
  return detail::CreatedOnce(skyAngle_);
}

void TVrmlBackground::AppendFieldsText(VrmlWriter& out) const {
  out.OptionalField(" skyColor ", skyColor_.get());
  out.OptionalField(" groundColor ", groundColor_.get());
  out.OptionalField(" skyAngle ", skyAngle_.get());
  out.OptionalField(" groundAngle ", GroundAngle.get());
  out.OptionalField(" topUrl ", TopUrl.get());
  out.OptionalField(" bottomUrl ", BottomUrl.get());
  out.OptionalField(" rightUrl ", RightUrl.get());
  out.OptionalField(" leftUrl ", LeftUrl.get());
  out.OptionalField(" backUrl ", BackUrl.get());
  out.OptionalField(" frontUrl ", FrontUrl.get());
}

}  // namespace KelVrmlA
