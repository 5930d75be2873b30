#pragma once
// Bindable nodes: viewpoints and the background.

#include <memory>
#include <string>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlValues.h"

namespace KelVrmlA {

class TVrmlViewpoint : public TKelVrmlSFNode {
 public:
  TVrmlViewpoint();
  ~TVrmlViewpoint() override;
  TKelVRMLSFRotation* GetOrientation();  // axis 0 0 1, angle 0 at first
  TKelVrmlSFVec3F* GetPosition();        // 0 0 10 at first
  void AppendFieldsText(VrmlWriter& out) const override;

  bool Jump = true;
  // Radians; not written within a millionth of the initial 0.785398.
  double FieldOfView = 0.785398;
  std::string Description;

 private:
  std::unique_ptr<TKelVRMLSFRotation> orientation_;
  std::unique_ptr<TKelVrmlSFVec3F> position_;
};

class TVrmlBackground : public TKelVrmlSFNode {
 public:
  TVrmlBackground();
  ~TVrmlBackground() override;
  // Created empty on the first call.
  TKelVRMLMFColor* GetGroundColor();
  TKelVRMLMFColor* GetSkyColor();
  TKelVRMLMFFloat* GetSkyAngle();
  void AppendFieldsText(VrmlWriter& out) const override;

  // No getters: a caller who assigns one hands it over.
  std::unique_ptr<TKelVRMLMFFloat> GroundAngle;
  std::unique_ptr<TKelVRMLMFString> BottomUrl;
  std::unique_ptr<TKelVRMLMFString> BackUrl;
  std::unique_ptr<TKelVRMLMFString> RightUrl;
  std::unique_ptr<TKelVRMLMFString> LeftUrl;
  std::unique_ptr<TKelVRMLMFString> TopUrl;
  std::unique_ptr<TKelVRMLMFString> FrontUrl;

 private:
  std::unique_ptr<TKelVRMLMFFloat> skyAngle_;
  std::unique_ptr<TKelVRMLMFColor> groundColor_;
  std::unique_ptr<TKelVRMLMFColor> skyColor_;
};

}  // namespace KelVrmlA
