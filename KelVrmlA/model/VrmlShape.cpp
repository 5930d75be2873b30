/*
 * Implements the shape node and the nodes below it: appearance, material and texture. A shape owns
 * an appearance and a geometry, and an appearance owns a material and a texture. DescribeFields on
 * a shape passes its two parts on as nested nodes, and the appearance does the same with its own.
 * Material and texture sit at the end of the chain and report plain values.
 */
#include "KelVrmlA/VrmlShape.h"

#include <span>

#include "KelVrmlA/VrmlFields.h"
#include "KelVrmlA/VrmlGeometry.h"
#include "model/OptionalFields.h"

namespace KelVrmlA {

TVrmlShape::TVrmlShape() { SetNodeType("Shape"); }
TVrmlShape::~TVrmlShape() = default;

// Get is for building the shape; use FindAppearance to look without needing the part to exist.
TVrmlAppearance* TVrmlShape::GetAppearance() {
  return appearance_.Get();
}
const TVrmlAppearance* TVrmlShape::FindAppearance() const { return appearance_.Find(); }

TKelVRMLGeometry* TVrmlShape::GetGeometry() {
  return geometry_.Get();
}
const TKelVRMLGeometry* TVrmlShape::FindGeometry() const { return geometry_.Find(); }

// The shape becomes the owner of the new appearance, and the caller owns whatever is returned.
std::unique_ptr<TVrmlAppearance> TVrmlShape::SetAppearance(std::unique_ptr<TVrmlAppearance> appearance) {
  return appearance_.Replace(std::move(appearance));
}
std::unique_ptr<TKelVRMLGeometry> TVrmlShape::SetGeometry(std::unique_ptr<TKelVRMLGeometry> geometry) {
  return geometry_.Replace(std::move(geometry));
}

void TVrmlShape::DescribeFields(TVrmlFieldVisitor& visitor) const {
  // A shape can lack either part, so the pointer passed on may be null.
  DescribeNode(visitor, "appearance", appearance_.Find());
  DescribeNode(visitor, "geometry", geometry_.Find());
}

TVrmlAppearance::TVrmlAppearance() {
  // An appearance belongs in a shape, so CheckChild must refuse it as the child of a group.
  ValidChild = false;
  SetNodeType("Appearance");
}
TVrmlAppearance::~TVrmlAppearance() = default;

TVrmlMaterial* TVrmlAppearance::GetMaterial() {
  return material_.Get();
}
const TVrmlMaterial* TVrmlAppearance::FindMaterial() const { return material_.Find(); }

TKelVRMLTexture* TVrmlAppearance::GetTexture() {
  return texture_.Get();
}
const TKelVRMLTexture* TVrmlAppearance::FindTexture() const { return texture_.Find(); }

std::unique_ptr<TVrmlMaterial> TVrmlAppearance::SetMaterial(std::unique_ptr<TVrmlMaterial> material) {
  return material_.Replace(std::move(material));
}
std::unique_ptr<TKelVRMLTexture> TVrmlAppearance::SetTexture(std::unique_ptr<TKelVRMLTexture> texture) {
  return texture_.Replace(std::move(texture));
}

void TVrmlAppearance::DescribeFields(TVrmlFieldVisitor& visitor) const {
  DescribeNode(visitor, "material", material_.Find());
  DescribeNode(visitor, "texture", texture_.Find());
}

TVrmlMaterial::TVrmlMaterial() {
  ValidChild = false;
  SetNodeType("Material");
}

// Each field only where it differs from its VRML default.
void TVrmlMaterial::DescribeFields(TVrmlFieldVisitor& visitor) const {
  using enum TVrmlNumberForm;
  // The comparison is exact: 0.2 is left out, but 0.2000001 is written. These numbers are what a
  // reader assumes for a missing field, so changing one would alter the look of materials that
  // omit it.
  if (AmbientIntensity != 0.2) visitor.Float("ambientIntensity", AmbientIntensity, Plain);
  if (Transparency != 0) visitor.Float("transparency", Transparency, Plain);
  if (Shininess != 0.2) visitor.Float("shininess", Shininess, Plain);
  // The colour is skipped only when all three components match; 0.8 0.8 0.7 is written in full.
  if (!DiffuseColor.Equals(0.8, 0.8, 0.8)) visitor.Color("diffuseColor", DiffuseColor);
  if (!EmissiveColor.Equals(0, 0, 0)) visitor.Color("emissiveColor", EmissiveColor);
  if (!SpecularColor.Equals(0, 0, 0)) visitor.Color("specularColor", SpecularColor);
}

TKelVRMLTexture::TKelVRMLTexture() {
  ValidChild = false;
  // Sets the kind and the keyword together, so a new texture is consistent before the caller
  // chooses another kind.
  SetTextureKind(TVrmlTextureKind::ImageTexture);
}

// Change the kind through this method, since kind_ decides which fields are written and the
// keyword names the node. The url and the repeat flags are left as they were.
void TKelVRMLTexture::SetTextureKind(TVrmlTextureKind kind) {
  kind_ = kind;
  switch (kind) {
    case TVrmlTextureKind::ImageTexture: SetNodeType("ImageTexture"); break;
    case TVrmlTextureKind::MovieTexture: SetNodeType("MovieTexture"); break;
    case TVrmlTextureKind::PixelTexture: SetNodeType("PixelTexture"); break;
  }
}

void TKelVRMLTexture::DescribeFields(TVrmlFieldVisitor& visitor) const {
  // An empty Url suppresses the repeat flags as well, whichever kind the texture has.
  if (Url.empty()) return;
  // A PixelTexture holds its image inline and has no url field: readers
  // reject the whole scene at an unknown field.
  if (kind_ != TVrmlTextureKind::PixelTexture)
    visitor.Strings("url", std::span<const std::string>(&Url, 1), TVrmlStringsForm::Single);
  // The repeat flags are reported for each of the three kinds, once the Url test above has passed.
  DescribeFlag(visitor, "repeatS", RepeatS);
  DescribeFlag(visitor, "repeatT", RepeatT);
}

}  // namespace KelVrmlA
