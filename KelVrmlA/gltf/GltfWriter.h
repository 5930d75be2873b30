#pragma once
// The glTF 2.0 rows of the table of formats: .glb and .gltf.

#include <memory>

#include "formats/DocumentWriter.h"

namespace KelVrmlA {

std::unique_ptr<DocumentWriter> MakeGlbDocumentWriter(const TVrmlWriteOptions& options);
std::unique_ptr<DocumentWriter> MakeGltfDocumentWriter(const TVrmlWriteOptions& options);

}  // namespace KelVrmlA
