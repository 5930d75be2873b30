// Writing a document as glTF: Check gathers everything the file will hold
// (and refuses what it cannot), Write streams it.

#include "gltf/GltfWriter.h"

#include "gltf/GltfFile.h"
#include "gltf/SceneBuilder.h"

namespace KelVrmlA {

namespace {

class GltfDocumentWriter final : public DocumentWriter {
 public:
  GltfDocumentWriter(const TVrmlWriteOptions& options, bool binary)
      : folder_(options.ResourceFolder), binary_(binary) {}

  // Everything is read here, before the first byte, so that a refused
  // document leaves nothing behind; Write then uses what was gathered.
  void Check(RootNodes roots) const override {
    const gltf::Document& document = Gather(roots);
    if (binary_) gltf::CheckGlbSize(document);
  }

  void Write(RootNodes roots, TVrmlSink& sink) const override {
    const gltf::Document& document = Gather(roots);
    if (binary_) gltf::WriteGlb(document, sink);
    else gltf::WriteGltfJson(document, sink);
  }

 private:
  const gltf::Document& Gather(RootNodes roots) const {
    if (!gathered_ || gatheredFrom_ != roots.data()) {
      gathered_ = std::make_unique<gltf::Document>(gltf::GatherDocument(roots, folder_));
      gatheredFrom_ = roots.data();
    }
    return *gathered_;
  }

  const std::string folder_;
  const bool binary_;
  mutable std::unique_ptr<gltf::Document> gathered_;
  mutable const void* gatheredFrom_ = nullptr;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakeGlbDocumentWriter(const TVrmlWriteOptions& options) {
  return std::make_unique<GltfDocumentWriter>(options, true);
}

std::unique_ptr<DocumentWriter> MakeGltfDocumentWriter(const TVrmlWriteOptions& options) {
  return std::make_unique<GltfDocumentWriter>(options, false);
}

}  // namespace KelVrmlA
