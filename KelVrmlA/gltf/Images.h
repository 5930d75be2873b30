#pragma once
// The image files that ImageTexture nodes name, read for embedding: PNG and
// JPEG as they are, GIF converted to PNG.

#include <string>

#include "KelVrmlA/VrmlShape.h"
#include "gltf/GltfDocument.h"

namespace KelVrmlA::gltf {

// The file the texture's url names (LocalFileOfUrl); a url that names no
// file here throws EKelVrmlError.
std::string ImagePath(const TKelVRMLTexture& texture, const std::string& folder);

// The image ready to embed; throws EKelVrmlError naming the node and the
// file when it cannot be read or is of no kind glTF holds.
Image ReadImage(const TKelVRMLTexture& texture, const std::string& path);

}  // namespace KelVrmlA::gltf
