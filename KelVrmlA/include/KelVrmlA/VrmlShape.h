#pragma once
// The visible object: shape, appearance, material and texture.

#include <cstdint>
#include <memory>
#include <string>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlValues.h"

namespace KelVrmlA {

class TKelVRMLGeometry;
class TVrmlAppearance;
class TVrmlMaterial;
class TKelVRMLTexture;

class TVrmlShape : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Shape; }
  TVrmlShape();
  ~TVrmlShape() override;
  // Created on the first call, the same object afterwards.
  TVrmlAppearance* GetAppearance();
  const TVrmlAppearance* FindAppearance() const;
  // Starts as a Box of size 2 2 2.
  TKelVRMLGeometry* GetGeometry();
  const TKelVRMLGeometry* FindGeometry() const;
  // Each puts the given node in its field (nullptr empties it) and hands
  // back the one it held.
  std::unique_ptr<TVrmlAppearance> SetAppearance(std::unique_ptr<TVrmlAppearance> appearance);
  std::unique_ptr<TKelVRMLGeometry> SetGeometry(std::unique_ptr<TKelVRMLGeometry> geometry);
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

 private:
  OnDemand<TVrmlAppearance> appearance_;
  OnDemand<TKelVRMLGeometry> geometry_;
};

class TVrmlAppearance : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Appearance; }
  TVrmlAppearance();
  ~TVrmlAppearance() override;
  TVrmlMaterial* GetMaterial();
  const TVrmlMaterial* FindMaterial() const;
  // An ImageTexture with an empty url at first.
  TKelVRMLTexture* GetTexture();
  const TKelVRMLTexture* FindTexture() const;
  // As TVrmlShape::SetAppearance.
  std::unique_ptr<TVrmlMaterial> SetMaterial(std::unique_ptr<TVrmlMaterial> material);
  std::unique_ptr<TKelVRMLTexture> SetTexture(std::unique_ptr<TKelVRMLTexture> texture);
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

 private:
  OnDemand<TVrmlMaterial> material_;
  OnDemand<TKelVRMLTexture> texture_;
};

// Fields are written only where they differ from the VRML defaults.
class TVrmlMaterial : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Material; }
  TVrmlMaterial();
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  double Transparency = 0;
  double Shininess = 0.2;
  TKelVRMLSFColor EmissiveColor{0, 0, 0};
  TKelVRMLSFColor SpecularColor{0, 0, 0};
  TKelVRMLSFColor DiffuseColor{0.8, 0.8, 0.8};
  double AmbientIntensity = 0.2;
};

enum class TVrmlTextureKind : std::uint8_t { ImageTexture, MovieTexture, PixelTexture };

class TKelVRMLTexture : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Texture; }
  TKelVRMLTexture();
  // Chooses the node keyword; the fields are written the same for every kind.
  void SetTextureKind(TVrmlTextureKind kind);
  TVrmlTextureKind TextureKind() const { return kind_; }
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  bool RepeatS = true;
  bool RepeatT = true;
  // The texture's one address; nothing is written while it is empty.
  std::string Url;

 private:
  TVrmlTextureKind kind_ = TVrmlTextureKind::ImageTexture;
};

}  // namespace KelVrmlA
