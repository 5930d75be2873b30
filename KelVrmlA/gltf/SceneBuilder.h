#pragma once
// The scene's structure as glTF nodes: grouping nodes and shapes as nodes,
// a USE of a group as a copy of its subtree (glTF shares no nodes), of a
// geometry as the same mesh, viewpoints as cameras, the background and
// anchors' links in extras. Everything a file could not hold is refused
// here, before the first byte is written.

#include <string>

#include "formats/DocumentWriter.h"
#include "gltf/GltfDocument.h"

namespace KelVrmlA::gltf {

// `folder`: where image urls are read from (empty: the current folder).
Document GatherDocument(RootNodes roots, const std::string& folder);

}  // namespace KelVrmlA::gltf
