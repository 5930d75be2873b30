#include "KelVrmlA/VrmlShape.h"

#include "KelVrmlA/VrmlGeometry.h"

namespace KelVrmlA {

TVrmlShape::TVrmlShape() { SetNodeType("Shape"); }
TVrmlShape::~TVrmlShape() = default;

TVrmlAppearance* TVrmlShape::GetAppearance() {
  return detail::CreatedOnce(appearance_);
}

TKelVRMLGeometry* TVrmlShape::GetGeometry() {
  return detail::CreatedOnce(geometry_);
}

void TVrmlShape::AppendFieldsText(VrmlWriter& out) const {
  out.OptionalField(" appearance ", appearance_.get());
  out.OptionalField(" geometry ", geometry_.get());
}

TVrmlAppearance::TVrmlAppearance() {
  ValidChild = false;
  SetNodeType("Appearance");
}
TVrmlAppearance::~TVrmlAppearance() = default;

TVrmlMaterial* TVrmlAppearance::GetMaterial() {
  return detail::CreatedOnce(material_);
}

TKelVRMLTexture* TVrmlAppearance::GetTexture() {
  return detail::CreatedOnce(texture_);
}

void TVrmlAppearance::AppendFieldsText(VrmlWriter& out) const {
  out.OptionalField(" material ", material_.get());
  out.OptionalField(" texture ", texture_.get());
}

TVrmlMaterial::TVrmlMaterial() {
  ValidChild = false;
  SetNodeType("Material");
}

void TVrmlMaterial::AppendFieldsText(VrmlWriter& out) const {
  if (AmbientIntensity != 0.2) {
    out.Field(" ambientIntensity ");
    out.Plain(AmbientIntensity);
  }
  if (Transparency != 0) {
    out.Field(" transparency ");
    out.Plain(Transparency);
  }
  if (Shininess != 0.2) {
    out.Field(" shininess ");
    out.Plain(Shininess);
  }
  if (!DiffuseColor.Equals(0.8, 0.8, 0.8)) {
    out.Field(" diffuseColor ");
    DiffuseColor.AppendText(out);
  }
  if (!EmissiveColor.Equals(0, 0, 0)) {
    out.Field(" emissiveColor ");
    EmissiveColor.AppendText(out);
  }
  if (!SpecularColor.Equals(0, 0, 0)) {
    out.Field(" specularColor ");
    SpecularColor.AppendText(out);
  }
}

TKelVRMLTexture::TKelVRMLTexture() {
  ValidChild = false;
  SetTextureKind(TVrmlTextureKind::ImageTexture);
}

void TKelVRMLTexture::SetTextureKind(TVrmlTextureKind kind) {
  kind_ = kind;
  switch (kind) {
    case TVrmlTextureKind::ImageTexture: SetNodeType("ImageTexture"); break;
    case TVrmlTextureKind::MovieTexture: SetNodeType("MovieTexture"); break;
    case TVrmlTextureKind::PixelTexture: SetNodeType("PixelTexture"); break;
  }
}

void TKelVRMLTexture::AppendFieldsText(VrmlWriter& out) const {
  if (Url.empty()) return;
  // A PixelTexture holds its image inline and has no url field: readers
  // reject the whole scene at an unknown field.
  if (kind_ != TVrmlTextureKind::PixelTexture) {
    out.Field(" url ");
    out.Quoted(Url);
  }
  if (!RepeatS) out.Field(" repeatS FALSE");
  if (!RepeatT) out.Field(" repeatT FALSE");
}

}  // namespace KelVrmlA
