#pragma once
// Text as triangles cut from a font's outlines (FreeType), laid out as VRML
// lays out a Text node: size, spacing and justification.

#include <map>
#include <memory>
#include <string>

#include "KelVrmlA/VrmlCoordColorText.h"
#include "gltf/GltfDocument.h"

namespace KelVrmlA::gltf {

// The fonts opened for one document, by file.
class FontCache {
 public:
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  struct Library;
  Library& Fonts();

 private:
  std::unique_ptr<Library> library_;
};

// nullptr for a text without visible characters. Throws EKelVrmlError
// where no font can be had (the library built without FreeType, no font
// file found).
std::unique_ptr<PrimitiveSource> MakeTextMesh(const TVrmlText& text, FontCache& fonts);

}  // namespace KelVrmlA::gltf
