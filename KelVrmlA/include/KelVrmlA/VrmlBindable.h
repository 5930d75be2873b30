#pragma once
// Bindable nodes: viewpoints and the background.

#include <memory>
#include <string>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlValues.h"

namespace KelVrmlA {

class TVrmlViewpoint : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Viewpoint; }
  TVrmlViewpoint();
  ~TVrmlViewpoint() override;
  TKelVRMLSFRotation* GetOrientation();  // axis 0 0 1, angle 0 at first
  const TKelVRMLSFRotation* FindOrientation() const;
  TKelVrmlSFVec3F* GetPosition();        // 0 0 10 at first
  const TKelVrmlSFVec3F* FindPosition() const;
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  // The values as readers take them: the field's, or its VRML default
  // where the field is missing.
  TKelVrmlSFVec3F PositionValue() const;
  TKelVRMLSFRotation OrientationValue() const;

  bool Jump = true;
  // Radians; not written within a millionth of the initial 0.785398.
  double FieldOfView = 0.785398;
  std::string Description;

 private:
  OnDemand<TKelVRMLSFRotation> orientation_;
  OnDemand<TKelVrmlSFVec3F> position_;
};

class TVrmlBackground : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Background; }
  TVrmlBackground();
  ~TVrmlBackground() override;
  // Created empty on the first call.
  TKelVRMLMFColor* GetGroundColor();
  const TKelVRMLMFColor* FindGroundColor() const;
  TKelVRMLMFColor* GetSkyColor();
  const TKelVRMLMFColor* FindSkyColor() const;
  TKelVRMLMFFloat* GetSkyAngle();
  const TKelVRMLMFFloat* FindSkyAngle() const;
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  // No getters: a caller who assigns one hands it over.
  std::unique_ptr<TKelVRMLMFFloat> GroundAngle;
  std::unique_ptr<TKelVRMLMFString> BottomUrl;
  std::unique_ptr<TKelVRMLMFString> BackUrl;
  std::unique_ptr<TKelVRMLMFString> RightUrl;
  std::unique_ptr<TKelVRMLMFString> LeftUrl;
  std::unique_ptr<TKelVRMLMFString> TopUrl;
  std::unique_ptr<TKelVRMLMFString> FrontUrl;

 private:
  OnDemand<TKelVRMLMFFloat> skyAngle_;
  OnDemand<TKelVRMLMFColor> groundColor_;
  OnDemand<TKelVRMLMFColor> skyColor_;
};

}  // namespace KelVrmlA
