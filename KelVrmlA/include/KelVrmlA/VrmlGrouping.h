#pragma once
// Grouping nodes: the base with bounding box and child factories, and
// Group, Transform, Anchor and Billboard.

#include <memory>
#include <string>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlValues.h"

namespace KelVrmlA {

class TVrmlBillboard;
class TVrmlGroup;
class TVrmlShape;
class TVrmlText;
class TVrmlTransform;
class TVrmlViewpoint;

class TKelVRMLMFNode1 : public TKelVrmlMFNode {
 public:
  TKelVRMLMFNode1();
  ~TKelVRMLMFNode1() override;

  // Child factories: create, append as the last child and return the node.
  TVrmlBillboard* AddBillboard();
  TVrmlGroup* AddGroup();
  TVrmlShape* AddShape();
  TVrmlText* AddText();
  TVrmlTransform* AddTransform();
  TVrmlViewpoint* AddViewpoint();

  // The bounding box text (plain number form).
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  // No library operation creates these; a caller who assigns one hands it over.
  std::unique_ptr<TKelVrmlSFVec3F> BBoxCenter;
  std::unique_ptr<TKelVrmlSFVec3F> BBoxSize;
};

class TVrmlGroup : public TKelVRMLMFNode1 {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Group; }
  TVrmlGroup();
};

// Values exist only once asked for, and then are always written.
class TVrmlTransform : public TKelVRMLMFNode1 {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Transform; }
  TVrmlTransform();
  ~TVrmlTransform() override;
  TKelVRMLSFRotation* GetRotation();  // axis 0 0 1, angle 0 at first
  const TKelVRMLSFRotation* FindRotation() const;
  TKelVrmlSFVec3F* GetScale();        // 1 1 1 at first
  const TKelVrmlSFVec3F* FindScale() const;
  TKelVrmlSFVec3F* GetTranslation();  // 0 0 0 at first
  const TKelVrmlSFVec3F* FindTranslation() const;
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  // No getters: a caller who assigns one hands it over.
  std::unique_ptr<TKelVrmlSFVec3F> Center;
  std::unique_ptr<TKelVRMLSFRotation> ScaleOrientation;

  // The values as readers take them: the field's, or its VRML default
  // where the field is missing.
  TKelVrmlSFVec3F TranslationValue() const;
  TKelVRMLSFRotation RotationValue() const;
  TKelVrmlSFVec3F ScaleValue() const;
  TKelVrmlSFVec3F CenterValue() const;
  TKelVRMLSFRotation ScaleOrientationValue() const;

 private:
  OnDemand<TKelVrmlSFVec3F> scale_;
  OnDemand<TKelVrmlSFVec3F> translation_;
  OnDemand<TKelVRMLSFRotation> rotation_;
};

// Writes no fields at all until GetUrl has been called.
class TVrmlAnchor : public TKelVRMLMFNode1 {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Anchor; }
  TVrmlAnchor();
  ~TVrmlAnchor() override;
  TKelVRMLMFString* GetParameter();
  const TKelVRMLMFString* FindParameter() const;
  TKelVRMLMFString* GetUrl();
  const TKelVRMLMFString* FindUrl() const;
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  std::string Description;

 private:
  OnDemand<TKelVRMLMFString> parameter_;
  OnDemand<TKelVRMLMFString> url_;
};

// Children turned about AxisOfRotation to face the viewer; an axis of
// 0 0 0 turns them fully, so that text stays readable from every side.
class TVrmlBillboard : public TKelVRMLMFNode1 {
 public:
  TVrmlBillboard();
  // The bounding box, then the axis where it differs from 0 1 0.
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  TKelVrmlSFVec3F AxisOfRotation{0, 1, 0};
};

}  // namespace KelVrmlA
