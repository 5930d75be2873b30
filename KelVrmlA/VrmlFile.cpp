/*
 * Owns the ordered root nodes of a scene and writes them to a sink, stream, string or file. Each
 * way of saving runs Check on the whole document first and only then WriteChecked, which adds a
 * gzip stage when asked. The root factories all go through AddNode. The pointers they return, like
 * those of GetNode, last until the document is cleared, assigned to or destroyed.
 */
#include "KelVrmlA/VrmlFile.h"

#include <ostream>

#include "Encoders.h"
#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlGrouping.h"
#include "KelVrmlA/VrmlSave.h"
#include "KelVrmlA/VrmlShape.h"
#include "ListIndex.h"

namespace KelVrmlA {

TKelVRMLFile::~TKelVRMLFile() { Clear(); }

int TKelVRMLFile::AddNode(std::unique_ptr<TKelVrmlSFNode>&& node) {
  // Thrown before the list changes, so a null node leaves the document as it was.
  if (!node) throw EKelVrmlError("TKelVRMLFile::AddNode: no node");
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

void TKelVRMLFile::Clear() {
  for (auto& node : nodes_) node.reset();  // first to last
  nodes_.clear();
}

TKelVRMLFile& TKelVRMLFile::operator=(TKelVRMLFile&& other) noexcept {
  // Without this test, a self-assignment would clear the document's own nodes.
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
  return const_cast<TKelVRMLFile*>(this)->GetNode(index);
}

void TKelVRMLFile::Check(const TVrmlWriteOptions& options) const { CheckDocument(nodes_, options); }

namespace {

void WriteChecked(RootNodes roots, TVrmlSink& sink, const TVrmlWriteOptions& options) {
  if (!options.Gzip) return WriteCheckedDocument(roots, sink, options);
  TVrmlGzipSink gzip(sink, options.CompressionLevel);
  WriteCheckedDocument(roots, gzip, options);
  // Ends the gzip stream, so it must follow the last byte of text; an exception while writing
  // skips it.
  gzip.Finish();
}

}  // namespace

void TKelVRMLFile::Save(TVrmlSink& sink, const TVrmlWriteOptions& options) const {
  // A document that Check refuses leaves the sink without a single byte.
  Check(options);
  WriteChecked(nodes_, sink, options);
}

void TKelVRMLFile::Save(std::ostream& stream, const TVrmlWriteOptions& options) const {
  Check(options);
  TVrmlStreamSink sink(stream);
  WriteChecked(nodes_, sink, options);
  sink.Flush();
}

// With Gzip set, the string holds compressed bytes, not readable text.
std::string TKelVRMLFile::GetText(const TVrmlWriteOptions& options) const {
  std::string text;
  TVrmlStringSink sink(text);
  Save(sink, options);
  return text;
}

void TKelVRMLFile::SaveToFile(const std::string& path, const TVrmlWriteOptions& options) const {
  // Checked before the file is touched: a device or pipe is opened only for
  // a document that will be written whole.
  Check(options);
  SaveFile(path, [&](TVrmlSink& file) { WriteChecked(nodes_, file, options); });
}

template <class Node>
Node* TKelVRMLFile::AddNew() {
  auto node = std::make_unique<Node>();
  // Taken before the move, which leaves node empty.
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
