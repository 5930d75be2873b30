#pragma once
// How the node families describe fields that may be missing or hold their
// default: nothing is told of them.

#include <string_view>

#include "KelVrmlA/VrmlFields.h"
#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlValues.h"

namespace KelVrmlA {

// A flag whose VRML default is TRUE: told only when false.
inline void DescribeFlag(TVrmlFieldVisitor& visitor, std::string_view name, bool flag) {
  if (!flag) visitor.Bool(name, false);
}

inline void DescribeList(TVrmlFieldVisitor& visitor, std::string_view name, const TKelVRMLMFType* list) {
  if (list != nullptr) list->Describe(visitor, name);
}

inline void DescribeNode(TVrmlFieldVisitor& visitor, std::string_view name, const TKelVrmlSFNode* node) {
  if (node != nullptr) visitor.Node(name, *node);
}

}  // namespace KelVrmlA
