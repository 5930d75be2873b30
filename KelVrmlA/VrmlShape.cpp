/*
 * Writes shapes and what they are made of: a shape holds an appearance and a geometry, and the
 * appearance holds a material and a texture. The Get methods create these parts on first use,
 * while writing looks them up with Find and descends from the shape into each part. Fields at
 * their VRML default are mostly left out, which keeps the text short.
 */
#include "KelVrmlA/VrmlShape.h"

#include <utility>

#include "KelVrmlA/VrmlGeometry.h"

namespace KelVrmlA {

TVrmlShape::TVrmlShape() { SetNodeType("Shape"); }
TVrmlShape::~TVrmlShape() = default;

TVrmlAppearance* TVrmlShape::GetAppearance() {
  return appearance_.Get();
}
const TVrmlAppearance* TVrmlShape::FindAppearance() const { return appearance_.Find(); }

TKelVRMLGeometry* TVrmlShape::GetGeometry() {
  return geometry_.Get();
}
const TKelVRMLGeometry* TVrmlShape::FindGeometry() const { return geometry_.Find(); }

void TVrmlShape::AppendFieldsText(VrmlWriter& out) const {
  out.OptionalField(" appearance ", appearance_.Find());
  out.OptionalField(" geometry ", geometry_.Find());
}

TVrmlAppearance::TVrmlAppearance() {
  // Makes AddChild refuse this node, because VRML allows an appearance only inside a shape's
  // appearance field.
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

void TVrmlAppearance::AppendFieldsText(VrmlWriter& out) const {
  out.OptionalField(" material ", material_.Find());
  out.OptionalField(" texture ", texture_.Find());
}

TVrmlMaterial::TVrmlMaterial() {
  ValidChild = false;
  SetNodeType("Material");
}

void TVrmlMaterial::AppendFieldsText(VrmlWriter& out) const {
  // The constants compared against here are the VRML defaults, which a reader assumes for a
  // missing field. They must stay equal to those: a material with shininess 0.2 writes nothing and
  // is read back as 0.2, while 0.5 is written out.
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
  // Goes through the setter so that kind_ and the keyword agree from the start.
  SetTextureKind(TVrmlTextureKind::ImageTexture);
}

void TKelVRMLTexture::SetTextureKind(TVrmlTextureKind kind) {
  // The kind is kept beside the keyword because AppendFieldsText decides by kind_; calling
  // SetNodeType alone would leave the two disagreeing.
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
    out.QuotedItem(Url);
  }
  // Repeating is the VRML default, so only a false flag is written: RepeatS false with RepeatT
  // true gives just the repeatS field.
  for (const auto& [repeat, literal] : {std::pair{RepeatS, " repeatS "}, std::pair{RepeatT, " repeatT "}}) {
    if (!repeat) {
      out.Field(literal);
      out.Bool(false);
    }
  }
}

}  // namespace KelVrmlA
