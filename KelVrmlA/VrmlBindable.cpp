#include "KelVrmlA/VrmlBindable.h"

#include <cmath>

namespace KelVrmlA {

TVrmlViewpoint::TVrmlViewpoint() { SetNodeType("Viewpoint"); }
TVrmlViewpoint::~TVrmlViewpoint() = default;

TKelVRMLSFRotation* TVrmlViewpoint::GetOrientation() {
  if (!orientation_) orientation_ = std::make_unique<TKelVRMLSFRotation>(0, 0, 1, 0);
  return orientation_.get();
}

TKelVrmlSFVec3F* TVrmlViewpoint::GetPosition() {
  if (!position_) position_ = std::make_unique<TKelVrmlSFVec3F>(0, 0, 10);
  return position_.get();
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
  if (!groundColor_) groundColor_ = std::make_unique<TKelVRMLMFColor>();
  return groundColor_.get();
}

TKelVRMLMFColor* TVrmlBackground::GetSkyColor() {
  if (!skyColor_) skyColor_ = std::make_unique<TKelVRMLMFColor>();
  return skyColor_.get();
}

TKelVRMLMFFloat* TVrmlBackground::GetSkyAngle() {
  if (!skyAngle_) skyAngle_ = std::make_unique<TKelVRMLMFFloat>();
  return skyAngle_.get();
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
