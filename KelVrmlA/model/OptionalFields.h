#pragma once
// How the node families describe fields that may be missing or hold their
// default (nothing is told of them), and read them with their defaults.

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

// A field's value as readers take it: its default where it is missing.
template <class Value>
Value ValueOr(const Value* value, Value fallback) {
  return value != nullptr ? *value : fallback;
}

}  // namespace KelVrmlA
