/*
 * Owns the top-level nodes of a scene as an ordered list. Nodes come in through AddNode, either
 * ready made or created by the typed Add methods, and leave through TakeNode or Clear. Indexes are
 * positions in that list, so taking a node shifts the later ones down by one.
 */
#include "KelVrmlA/VrmlFile.h"

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlGrouping.h"
#include "KelVrmlA/VrmlShape.h"
#include "model/ListIndex.h"

namespace KelVrmlA {

TKelVRMLFile::~TKelVRMLFile() { Clear(); }

// On null it throws before touching the list. As the parameter is an rvalue reference, the caller
// still holds the node if an exception is thrown. The result is the index of the new node.
int TKelVRMLFile::AddNode(std::unique_ptr<TKelVrmlSFNode>&& node) {
  if (!node) throw EKelVrmlError("TKelVRMLFile::AddNode: no node");
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

void TKelVRMLFile::Clear() {
  // Resetting one by one fixes the order of destruction, which the vector does not promise by
  // itself.
  for (auto& node : nodes_) node.reset();  // first to last
  nodes_.clear();
}

TKelVRMLFile& TKelVRMLFile::operator=(TKelVRMLFile&& other) noexcept {
  // Without this test, assigning a file to itself would destroy its own nodes in Clear.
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

std::unique_ptr<TKelVrmlSFNode> TKelVRMLFile::TakeNode(int index) {
  CheckListIndex(index, nodes_.size());
  const auto at = nodes_.begin() + index;
  // The node is moved out first, since erase destroys the pointer in that slot and would delete
  // the node with it.
  std::unique_ptr<TKelVrmlSFNode> node = std::move(*at);
  nodes_.erase(at);
  return node;
}

const TKelVrmlSFNode* TKelVRMLFile::GetNode(int index) const {
  return const_cast<TKelVRMLFile*>(this)->GetNode(index);
}

template <class Node>
Node* TKelVRMLFile::AddNew() {
  auto node = std::make_unique<Node>();
  // The raw pointer is read before the move empties the unique_ptr. It stays valid while the list
  // grows, because only the owning pointers move, not the nodes.
  Node* handle = node.get();
  AddNode(std::move(node));
  return handle;
}

TVrmlShape* TKelVRMLFile::AddShape() { return AddNew<TVrmlShape>(); }
TVrmlGroup* TKelVRMLFile::AddGroup() { return AddNew<TVrmlGroup>(); }
TVrmlTransform* TKelVRMLFile::AddTransform() { return AddNew<TVrmlTransform>(); }
TVrmlAnchor* TKelVRMLFile::AddAnchor() { return AddNew<TVrmlAnchor>(); }
TVrmlBillboard* TKelVRMLFile::AddBillboard() { return AddNew<TVrmlBillboard>(); }
TVrmlViewpoint* TKelVRMLFile::AddViewpoint() { return AddNew<TVrmlViewpoint>(); }
TVrmlBackground* TKelVRMLFile::AddBackground() { return AddNew<TVrmlBackground>(); }

}  // namespace KelVrmlA
