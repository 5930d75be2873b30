/*
 * Gives mesh code one way to read coordinate, color and number lists, whichever way the model
 * stores them. Triples points straight into a list of plain numbers or fills its own copy, and
 * converts colors as they are read; ValuesOf views a list's numbers. A missing list reads as
 * empty, and the views must not outlive the lists.
 */
#pragma once
// The model's point and color lists read by item number, in place where the
// list holds plain numbers, from one copy where it holds item objects.

#include <cstddef>
#include <span>
#include <vector>

#include "KelVrmlA/VrmlValues.h"
#include "gltf/ExplicitMesh.h"
#include "model/ListAccess.h"

namespace KelVrmlA::gltf {

class Triples {
 public:
  Triples() = default;
  explicit Triples(const TKelVrmlMFVec3F* list) { Read(list, false); }
  explicit Triples(const TKelVRMLMFColor* list) { Read(list, true); }
  // A copied object's data_ would still point into the other one's copy_.
  Triples(const Triples&) = delete;
  Triples& operator=(const Triples&) = delete;

  std::size_t Count() const { return count_; }
  // The index is not checked: keep it below Count().
  Vec3 At(std::size_t i) const {
    const double* p = data_ + 3 * i;
    if (!color_) return {p[0], p[1], p[2]};
    return {ColorComponent(p[0]), ColorComponent(p[1]), ColorComponent(p[2])};
  }
  std::array<double, 3> ColorAt(std::size_t i) const {
    const Vec3 c = At(i);
    return {c.x, c.y, c.z};
  }

 private:
  template <class Item>
  void Read(const TKelVRMLMFObjects<Item>* list, bool color) {
    color_ = color;
    if (list == nullptr) return;
    count_ = static_cast<std::size_t>(list->Count());
    data_ = TVrmlListAccess::Triples(*list);
    if (data_ != nullptr) return;
    copy_.reserve(3 * count_);
    TVrmlListAccess::ForEach(*list, [this](double a, double b, double c) { copy_.insert(copy_.end(), {a, b, c}); });
    // Taken once the copy is complete, as a growing vector may move its numbers.
    data_ = copy_.data();
  }

  const double* data_ = nullptr;
  std::size_t count_ = 0;
  bool color_ = false;
  std::vector<double> copy_;
};

inline std::span<const std::int32_t> ValuesOf(const TKelVRMLMFInt32* list) {
  return list != nullptr ? list->Values() : std::span<const std::int32_t>();
}
inline std::span<const double> ValuesOf(const TKelVRMLMFFloat* list) {
  return list != nullptr ? list->Values() : std::span<const double>();
}

}  // namespace KelVrmlA::gltf
