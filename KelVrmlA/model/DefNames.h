#pragma once
// The nodes that DEF names name, as a walk in document order meets them: a
// USE refers to the last node before it that has its name.

#include <string>
#include <string_view>
#include <unordered_map>

#include "KelVrmlA/VrmlNode.h"

namespace KelVrmlA {

class DefNames {
 public:
  // Call for every node in document order, before its fields and children.
  void Meet(const TKelVrmlSFNode& node) {
    if (!node.DefName.empty()) nodes_[node.DefName] = &node;
  }
  // The node that `use` (a raw text "USE name") refers to; nullptr when no
  // node met so far has that name, or `use` is no USE.
  const TKelVrmlSFNode* Resolve(const TKelVrmlSFNode& use) const {
    const std::string_view name = use.UsedName();
    if (name.empty()) return nullptr;
    const auto found = nodes_.find(std::string(name));
    return found == nodes_.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<std::string, const TKelVrmlSFNode*> nodes_;
};

}  // namespace KelVrmlA
