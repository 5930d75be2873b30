#include "KelVrmlA/VrmlBindable.h"

#include <cmath>

namespace KelVrmlA {

namespace {

void AppendList(VrmlWriter& out, const TKelVRMLMFType* list, std::string_view literal) {
  if (list != nullptr) {
    out.Field(literal);
    list->AppendText(out);
  }
}

}  // namespace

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
  if (orientation_) {
    out.Field(" orientation ");
    orientation_->AppendText(out);
  }
  if (position_) {
    out.Field(" position ");
    position_->AppendText(out);
  }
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
  AppendList(out, skyColor_.get(), " skyColor ");
  AppendList(out, groundColor_.get(), " groundColor ");
  AppendList(out, skyAngle_.get(), " skyAngle ");
  AppendList(out, GroundAngle.get(), " groundAngle ");
  AppendList(out, TopUrl.get(), " topUrl ");
  AppendList(out, BottomUrl.get(), " bottomUrl ");
  AppendList(out, RightUrl.get(), " rightUrl ");
  AppendList(out, LeftUrl.get(), " leftUrl ");
  AppendList(out, BackUrl.get(), " backUrl ");
  AppendList(out, FrontUrl.get(), " frontUrl ");
}

}  // namespace KelVrmlA
