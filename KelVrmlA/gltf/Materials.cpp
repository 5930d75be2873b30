/*
 * Turns a look and the way it is used into the index of a glTF material, adding materials,
 * textures, samplers and images to the document as they are first needed. A request is looked up
 * by its node pointers first, then by the finished material's content, so different nodes that
 * come out equal share one entry. Textures are found by node and images by path. The indices
 * handed out stay valid because entries are only appended here.
 */
#include "gltf/Materials.h"

#include <algorithm>

#include "gltf/ColorSpace.h"
#include "gltf/Images.h"

namespace KelVrmlA::gltf {

namespace {

// glTF color factors are linear, so the model's components are converted from sRGB.
std::array<double, 3> Rgb(const TKelVRMLSFColor& color) {
  return {LinearFromSrgb(color.Red()), LinearFromSrgb(color.Green()), LinearFromSrgb(color.Blue())};
}

}  // namespace


int MaterialTable::MaterialFor(const Look& look, MaterialUse use) {
  const auto key = std::make_tuple(look.appearance, look.material, look.texture, use);
  if (const auto found = materials_.find(key); found != materials_.end()) return found->second;

  Material material;
  const TVrmlMaterial* vrml = look.material;
  if (vrml != nullptr) material.Name = vrml->DefName;
  if (material.Name.empty() && look.appearance != nullptr) material.Name = look.appearance->DefName;
  const double alpha = vrml != nullptr ? 1 - std::clamp(vrml->Transparency, 0.0, 1.0) : 1;
  std::array<double, 3> base{1, 1, 1};
  if (use.linesOrPoints) {
    // VRML draws lines and points unlit, in the emissive color.
    material.Unlit = true;
    // glTF multiplies the base color by the vertex colors, so it stays white when the primitive
    // has its own.
    if (vrml != nullptr && !use.colors) base = Rgb(vrml->EmissiveColor);
  } else if (vrml == nullptr) {
    // No Material: lighting off, white, or the colors or the texture.
    material.Unlit = true;
  } else {
    // White again where colors or a texture supply the surface color, which the diffuse color
    // would otherwise tint.
    if (!use.colors && look.texture == nullptr) base = Rgb(vrml->DiffuseColor);
    material.Emissive = Rgb(vrml->EmissiveColor);
    // Shininess 1 is a sharp highlight, 0 a broad one.
    material.Roughness = 1 - std::clamp(vrml->Shininess, 0.0, 1.0);
  }
  material.BaseColor = {base[0], base[1], base[2], alpha};
  material.Blend = alpha < 1;
  material.DoubleSided = use.doubleSided;
  if (look.texture != nullptr && !use.linesOrPoints) material.Texture = TextureFor(*look.texture);
  document_.UsesUnlit = document_.UsesUnlit || material.Unlit;

  // The same look reached by another way is one material.
  std::string held = material.Name;
  // The raw bytes of the numbers make the key, so materials are shared on exact equality, with no
  // tolerance. The name is part of it: equal looks under different names stay apart.
  for (const double value : material.BaseColor) held.append(reinterpret_cast<const char*>(&value), sizeof value);
  for (const double value : material.Emissive) held.append(reinterpret_cast<const char*>(&value), sizeof value);
  held.append(reinterpret_cast<const char*>(&material.Roughness), sizeof material.Roughness);
  held += {static_cast<char>(material.Unlit), static_cast<char>(material.DoubleSided), static_cast<char>(material.Blend)};
  held.append(reinterpret_cast<const char*>(&material.Texture), sizeof material.Texture);
  // The size before the push is the index the new material gets, so map and list agree.
  const auto [found, added] = distinct_.try_emplace(held, static_cast<int>(document_.Materials.size()));
  if (added) document_.Materials.push_back(material);
  const int index = found->second;
  materials_.emplace(key, index);
  return index;
}

int MaterialTable::TextureFor(const TKelVRMLTexture& texture) {
  if (const auto found = textures_.find(&texture); found != textures_.end()) return found->second;
  const std::string path = ImagePath(texture, folder_);
  int image = -1;
  if (const auto found = images_.find(path); found != images_.end()) {
    image = found->second;
  } else {
    document_.Images.push_back(ReadImage(texture, path));
    image = static_cast<int>(document_.Images.size()) - 1;
    images_.emplace(path, image);
  }
  const Sampler sampler{texture.RepeatS ? kRepeat : kClampToEdge, texture.RepeatT ? kRepeat : kClampToEdge};
  const auto same = std::find(document_.Samplers.begin(), document_.Samplers.end(), sampler);
  // Taken before the push, which may invalidate `same`. If nothing matched, this is the old size,
  // the very place the new sampler takes.
  const int samplerIndex = static_cast<int>(same - document_.Samplers.begin());
  if (same == document_.Samplers.end()) document_.Samplers.push_back(sampler);
  document_.Textures.push_back(Texture{samplerIndex, image});
  const int index = static_cast<int>(document_.Textures.size()) - 1;
  textures_.emplace(&texture, index);
  return index;
}

}  // namespace KelVrmlA::gltf
