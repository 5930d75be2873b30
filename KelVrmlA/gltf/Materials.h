#pragma once
// VRML appearances as glTF materials: lit where VRML lights the shape (a
// Material node on faces), unlit (KHR_materials_unlit) where it does not
// (no Material, lines and points); images embedded once each.

#include <map>
#include <string>
#include <tuple>

#include "KelVrmlA/VrmlShape.h"
#include "gltf/GltfDocument.h"

namespace KelVrmlA::gltf {

struct Look {
  const TVrmlAppearance* appearance = nullptr;
  const TVrmlMaterial* material = nullptr;
  // An ImageTexture with a url, on a geometry with texture coordinates.
  const TKelVRMLTexture* texture = nullptr;
};

struct MaterialUse {
  // Lines and points: unlit, in the emissive color.
  bool linesOrPoints = false;
  // The primitive has colors, which take the place of the diffuse color.
  bool colors = false;
  bool doubleSided = false;
  bool operator<(const MaterialUse& o) const {
    return std::tie(linesOrPoints, colors, doubleSided) < std::tie(o.linesOrPoints, o.colors, o.doubleSided);
  }
};

class MaterialTable {
 public:
  // Image urls are read relative to `folder` (empty: the current folder).
  MaterialTable(Document& document, std::string folder) : document_(document), folder_(std::move(folder)) {}

  int MaterialFor(const Look& look, MaterialUse use);

 private:
  int TextureFor(const TKelVRMLTexture& texture);

  Document& document_;
  std::string folder_;
  std::map<std::tuple<const TVrmlAppearance*, const TVrmlMaterial*, const TKelVRMLTexture*, MaterialUse>, int>
      materials_;
  std::map<const TKelVRMLTexture*, int> textures_;
  // Materials by what they hold, so that equal looks share one.
  std::map<std::string, int> distinct_;
  std::map<std::string, int> images_;
};

}  // namespace KelVrmlA::gltf
