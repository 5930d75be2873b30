#pragma once
// How the encodings read the lists' items without making item objects, and
// the item objects of a color or vector list once they exist.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "KelVrmlA/VrmlValues.h"

namespace KelVrmlA {

// Components outside 0..1 (or NaN) are refused as by TKelVRMLSFColor's
// setters: the component stays 0.
inline double ColorComponent(double value) { return value >= 0 && value <= 1 ? value : 0; }

// Every item its own object, at an address that does not change while the
// item is in the list; a deleted item's place is reused by a later Add.
template <class Item>
struct TKelVRMLMFObjects<Item>::Objects {
  std::vector<Item*> slots;
  std::vector<std::unique_ptr<Item[]>> blocks;
  std::vector<Item*> free;
  Item* next = nullptr;
  std::size_t room = 0;

  static constexpr std::size_t kBlockSize = 1024;

  // Where `count` more items fit side by side.
  Item* Room(std::size_t count) {
    if (room < count) {
      const std::size_t size = count > kBlockSize ? count : kBlockSize;
      blocks.push_back(std::make_unique<Item[]>(size));
      next = blocks.back().get();
      room = size;
    }
    return next;
  }
  Item* Claim(std::size_t count) {
    Item* items = Room(count);
    next += count;
    room -= count;
    return items;
  }
  Item* New(const Item& value) {
    Item* item;
    if (!free.empty()) {
      item = free.back();
      free.pop_back();
    } else {
      item = Claim(1);
    }
    *item = value;
    slots.push_back(item);
    return item;
  }
};

struct TVrmlListAccess {
  // The three numbers of each item, while the list has no item objects.
  template <class Item>
  static std::optional<std::span<const double>> Numbers(const TKelVRMLMFObjects<Item>& list) {
    if (list.objects_) return std::nullopt;
    return std::span<const double>(list.numbers_.Data(), list.numbers_.Size());
  }


  // The numbers in place, three an item, while no item object exists;
  // nullptr once items are objects. A color list's numbers may be outside
  // 0..1 (a borrowed array): read them through ColorComponent.
  template <class Item>
  static const double* Triples(const TKelVRMLMFObjects<Item>& list) {
    return list.objects_ ? nullptr : list.numbers_.Data();
  }
  // Calls write(a, b, c) for each item, in order: a vector's x, y, z or a
  // color's red, green, blue.
  template <class Write>
  static void ForEach(const TKelVRMLMFObjects<TKelVrmlSFVec3F>& list, Write write) {
    if (list.objects_) {
      for (const TKelVrmlSFVec3F* item : list.objects_->slots) write(item->X, item->Y, item->Z);
      return;
    }
    const double* p = list.numbers_.Data();
    const double* const end = p + list.numbers_.Size();
    for (; p != end; p += 3) write(p[0], p[1], p[2]);
  }
  template <class Write>
  static void ForEach(const TKelVRMLMFObjects<TKelVRMLSFColor>& list, Write write) {
    if (list.objects_) {
      for (const TKelVRMLSFColor* item : list.objects_->slots) write(item->Red(), item->Green(), item->Blue());
      return;
    }
    // A borrowed array may hold what Add would have refused.
    const double* p = list.numbers_.Data();
    const double* const end = p + list.numbers_.Size();
    for (; p != end; p += 3) write(ColorComponent(p[0]), ColorComponent(p[1]), ColorComponent(p[2]));
  }
};

}  // namespace KelVrmlA
