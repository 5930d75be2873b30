#pragma once
// Small documents, one a node kind or field that glTF files must carry:
// the validator, assimp and view3dscene read each of them.

#include <string>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"

namespace gltf_cases {

struct Case {
  std::string name;
  // Builds the document; image files it names are made in `folder`, which
  // holds the examples' kel_logo2.gif.
  void (*build)(KelVrmlA::TKelVRMLFile& file, const std::string& folder);
};

const std::vector<Case>& Cases();

}  // namespace gltf_cases
