#include "KelVrmlA/VrmlFile.h"

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlGrouping.h"
#include "KelVrmlA/VrmlSave.h"
#include "KelVrmlA/VrmlShape.h"

namespace KelVrmlA {

TKelVRMLFile::~TKelVRMLFile() { Clear(); }

int TKelVRMLFile::AddNode(std::unique_ptr<TKelVrmlSFNode>&& node) {
  if (!node) throw EKelVrmlError("TKelVRMLFile::AddNode: no node");
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

void TKelVRMLFile::Clear() {
  for (auto& node : nodes_) node.reset();  // first to last
  nodes_.clear();
}

TKelVRMLFile& TKelVRMLFile::operator=(TKelVRMLFile&& other) noexcept {
  if (this != &other) {
    Clear();
    nodes_ = std::move(other.nodes_);
  }
  return *this;
}

TKelVrmlSFNode* TKelVRMLFile::GetNode(int index) {
  CheckListIndex(index, nodes_.size());
  return nodes_[static_cast<std::size_t>(index)].get();
}

const TKelVrmlSFNode* TKelVRMLFile::GetNode(int index) const {
  CheckListIndex(index, nodes_.size());
  return nodes_[static_cast<std::size_t>(index)].get();
}

void TKelVRMLFile::Save(TVrmlSink& sink, const TVrmlWriteOptions& options) const {
  if (options.Gzip) {
    TVrmlGzipSink gzip(sink, options.CompressionLevel);
    TVrmlWriteOptions plain = options;
    plain.Gzip = false;
    Save(gzip, plain);
    gzip.Finish();
    return;
  }
  VrmlWriter out(sink, options);
  // Each piece of text here is a line of its own, like each root node.
  const auto line = [&out](std::string_view text, bool lineBreak) {
    out.BeginLines();
    out.Put(text);
    if (lineBreak) out.PutLineBreak();
    out.EndLines();
  };
  switch (options.Encoding) {
    case TVrmlEncoding::Vrml2: line("#VRML V2.0 utf8", true); break;
    case TVrmlEncoding::X3dClassic:
      line("#X3D V3.3 utf8", true);
      line("PROFILE Immersive", false);
      break;
    case TVrmlEncoding::X3dXml:
      line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false);
      line("<X3D profile='Immersive' version='3.3'>", false);
      line("<Scene>", false);
      break;
  }
  for (const auto& node : nodes_) {
    out.BeginLines();
    out.Node(*node);
    out.EndLines();
  }
  if (options.Encoding == TVrmlEncoding::X3dXml) {
    line("</Scene>", false);
    line("</X3D>", false);
  }
  out.Flush();
}

void TKelVRMLFile::Save(std::ostream& stream, const TVrmlWriteOptions& options) const {
  TVrmlStreamSink sink(stream);
  Save(sink, options);
}

std::string TKelVRMLFile::GetText(const TVrmlWriteOptions& options) const {
  std::string text;
  TVrmlStringSink sink(text);
  Save(sink, options);
  return text;
}

void TKelVRMLFile::SaveToFile(const std::string& path, const TVrmlWriteOptions& options) const {
  SaveFile(path, [&](TVrmlSink& file) { Save(file, options); });
}

template <class Node>
Node* TKelVRMLFile::AddNew() {
  auto node = std::make_unique<Node>();
  Node* handle = node.get();
  AddNode(std::move(node));
  return handle;
}

TVrmlShape* TKelVRMLFile::AddShape() { return AddNew<TVrmlShape>(); }
TVrmlGroup* TKelVRMLFile::AddGroup() { return AddNew<TVrmlGroup>(); }
TVrmlTransform* TKelVRMLFile::AddTransform() { return AddNew<TVrmlTransform>(); }
TVrmlAnchor* TKelVRMLFile::AddAnchor() { return AddNew<TVrmlAnchor>(); }
TVrmlViewpoint* TKelVRMLFile::AddViewpoint() { return AddNew<TVrmlViewpoint>(); }
TVrmlBackground* TKelVRMLFile::AddBackground() { return AddNew<TVrmlBackground>(); }

}  // namespace KelVrmlA
