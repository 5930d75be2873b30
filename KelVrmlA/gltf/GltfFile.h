#pragma once
// A gathered document written out: a GLB (header, JSON chunk, BIN chunk)
// or a .gltf whose buffer is a base64 data URI in the JSON. The JSON is
// made first, small beside the vertex data; the data is then streamed from
// the primitives' sources into the sink, never held whole.

#include "KelVrmlA/VrmlSink.h"
#include "gltf/GltfDocument.h"

namespace KelVrmlA::gltf {

// Throws EKelVrmlError where the GLB would pass the 4 GiB its lengths can
// state.
void CheckGlbSize(const Document& document);
void WriteGlb(const Document& document, TVrmlSink& sink);
void WriteGltfJson(const Document& document, TVrmlSink& sink);

}  // namespace KelVrmlA::gltf
