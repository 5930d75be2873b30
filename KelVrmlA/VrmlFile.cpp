#include "KelVrmlA/VrmlFile.h"

#include <cstring>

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
  VrmlWriter out(sink, options);
  out.BeginLines();
  out.Put("#VRML V2.0 utf8");
  out.PutLineBreak();
  out.EndLines();
  for (const auto& node : nodes_) {
    out.BeginLines();
    out.Node(*node);
    out.EndLines();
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
