#pragma once
// Field values: single vectors, rotations and colors, and the value lists.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlWriter.h"

namespace KelVrmlA {

class TKelVrmlSFVec3F {
 public:
  explicit TKelVrmlSFVec3F(double x = 0, double y = 0, double z = 0) : X(x), Y(y), Z(z) {}
  void SetValue(double x, double y, double z);
  std::string GetText() const;  // short forms: .5 -20 1.5E2
  void AppendText(VrmlWriter& out) const;
  // Plain forms (0.5 -20 1.5E2), as bounding boxes and the box size write it.
  void AppendPlainText(VrmlWriter& out) const;

  double X, Y, Z;
};

// An axis whose components stay within -1..1 and an angle in radians.
class TKelVRMLSFRotation {
 public:
  explicit TKelVRMLSFRotation(double x = 0, double y = 0, double z = 0, double angle = 0);
  void SetValue(double x, double y, double z, double angle);
  // Each keeps the old component for a value outside -1..1 or NaN.
  void SetX(double value);
  void SetY(double value);
  void SetZ(double value);
  double X() const { return x_; }
  double Y() const { return y_; }
  double Z() const { return z_; }
  std::string GetText() const;  // plain forms: 0 0 1 -1.6
  void AppendText(VrmlWriter& out) const;

  double Angle = 0;

 private:
  double x_ = 0, y_ = 0, z_ = 0;
};

// A color whose components stay within 0..1.
class TKelVRMLSFColor {
 public:
  explicit TKelVRMLSFColor(double red = 0, double green = 0, double blue = 0);
  void SetValue(double red, double green, double blue);
  // Each keeps the old component for a value outside 0..1 or NaN.
  void SetRed(double value);
  void SetGreen(double value);
  void SetBlue(double value);
  double Red() const { return red_; }
  double Green() const { return green_; }
  double Blue() const { return blue_; }
  // Exact comparison; a NaN argument counts as equal.
  bool Equals(double red, double green, double blue) const;
  std::string GetText() const;  // short forms: .8 .8 .8
  void AppendText(VrmlWriter& out) const;

 private:
  double green_ = 0, red_ = 0, blue_ = 0;
};

// A multi-value field.
class TKelVRMLMFType {
 public:
  TKelVRMLMFType() = default;
  virtual ~TKelVRMLMFType() = default;
  TKelVRMLMFType(const TKelVRMLMFType&) = delete;
  TKelVRMLMFType& operator=(const TKelVRMLMFType&) = delete;

  virtual int Count() const = 0;
  // "[item,item]"; "[]" without items.
  std::string GetText() const;
  virtual void AppendText(VrmlWriter& out) const = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
};

// A list of numeric items in slots: the number itself, or a pointer to an
// item object that the list owns.
template <class Slot>
class TKelVRMLMFType1 : public TKelVRMLMFType {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  void Delete(int index) override {
    CheckListIndex(index, items_.size());
    FreeItem(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
  }
  void Clear() override {
    for (Slot& item : items_) FreeItem(item);
    items_.clear();
  }
  // Room for this many items in all, so large lists grow without copying.
  void Reserve(int count) { items_.reserve(static_cast<std::size_t>(count)); }

 protected:
  // "[item,item]": each class passes how it writes one item, so the loop
  // makes no call per item that the compiler cannot inline.
  template <class WriteItem>
  void AppendItems(VrmlWriter& out, WriteItem writeItem) const {
    out.ListBegin();
    bool first = true;
    for (const Slot& item : items_) {
      if (!first) out.ListNext();
      first = false;
      writeItem(out, item);
    }
    out.ListEnd();
  }
  // Releases what a slot refers to; numbers need nothing.
  virtual void FreeItem(Slot&) {}

  int Append(Slot item) {
    items_.push_back(item);
    return static_cast<int>(items_.size()) - 1;
  }
  // Room for `count` more, growing as push_back would.
  void ReserveMore(std::size_t count) {
    if (items_.capacity() - items_.size() < count)
      items_.reserve(std::max(items_.size() + count, 2 * items_.capacity()));
  }
  int AppendSlots(std::span<const Slot> values) {
    const int first = Count();
    items_.insert(items_.end(), values.begin(), values.end());
    return first;
  }
  const Slot& At(int index) const {
    CheckListIndex(index, items_.size());
    return items_[static_cast<std::size_t>(index)];
  }
  void ClearSlots() { items_.clear(); }

 private:
  std::vector<Slot> items_;
};

// A list of value objects (colors, vectors). The items live in blocks that
// the list owns, so adding one allocates nothing of its own, and each keeps
// its address while it is in the list: GetItem hands out the list's own
// object, and a deleted item's place is reused by a later Add.
template <class Item>
class TKelVRMLMFObjects : public TKelVRMLMFType1<Item*> {
  // Blocks are raw storage, filled item by item: no item is made twice.
  static_assert(std::is_trivially_destructible_v<Item>);

 public:
  void Clear() override {
    this->ClearSlots();
    blocks_.clear();
    free_.clear();
    room_ = 0;
  }
  void AppendText(VrmlWriter& out) const override {
    this->AppendItems(out, [](VrmlWriter& o, const Item* item) { item->AppendText(o); });
  }
  // The list's own object: later changes show in the list's text.
  Item* GetItem(int index) { return this->At(index); }
  const Item* GetItem(int index) const { return this->At(index); }
  // Room for this many items in all, the new ones side by side in one block.
  void Reserve(int count) {
    TKelVRMLMFType1<Item*>::Reserve(count);
    if (count > this->Count()) Room(static_cast<std::size_t>(count - this->Count()));
  }

 protected:
  int AppendNew(const Item& value) {
    Item* item;
    if (!free_.empty()) {
      item = free_.back();
      free_.pop_back();
      *item = value;
    } else {
      item = new (Claim(1)) Item(value);
    }
    return this->Append(item);
  }
  // Adds one item for each triple of components: make(a, b, c) is the item.
  template <class Make>
  int AppendTriples(std::span<const double> components, Make make) {
    if (components.size() % 3 != 0)
      throw EKelVrmlError("A list of triples needs a multiple of 3 numbers, not " +
                          std::to_string(components.size()));
    const std::size_t count = components.size() / 3;
    const int first = this->Count();
    this->ReserveMore(count);
    Item* item = Claim(count);
    for (std::size_t i = 0; i < count; ++i, ++item) {
      const double* c = &components[3 * i];
      this->Append(new (item) Item(make(c[0], c[1], c[2])));
    }
    return first;
  }

 private:
  struct FreeStorage {
    void operator()(Item* items) const { ::operator delete(items); }
  };

  // Where `count` more items fit side by side.
  Item* Room(std::size_t count) {
    if (room_ < count) {
      const std::size_t size = std::max(count, kBlockSize);
      blocks_.emplace_back(static_cast<Item*>(::operator new(size * sizeof(Item))));
      next_ = blocks_.back().get();
      room_ = size;
    }
    return next_;
  }
  // Room for `count` items, taken for them.
  Item* Claim(std::size_t count) {
    Item* items = Room(count);
    next_ += count;
    room_ -= count;
    return items;
  }

  void FreeItem(Item*& item) override { free_.push_back(item); }

  static constexpr std::size_t kBlockSize = 1024;
  std::vector<std::unique_ptr<Item, FreeStorage>> blocks_;
  std::vector<Item*> free_;
  Item* next_ = nullptr;
  std::size_t room_ = 0;
};

class TKelVRMLMFInt32 final : public TKelVRMLMFType1<std::int32_t> {
 public:
  int Add(std::int32_t value) { return Append(value); }
  // Adds every value in order; returns the index of the first.
  int AddRange(std::span<const std::int32_t> values) { return AppendSlots(values); }
  std::int32_t GetItem(int index) const { return At(index); }

  void AppendText(VrmlWriter& out) const override {
    AppendItems(out, [](VrmlWriter& o, std::int32_t item) { o.Int(item); });
  }
};

class TKelVRMLMFFloat final : public TKelVRMLMFType1<double> {
 public:
  int Add(double value) { return Append(value); }
  // Adds every value in order; returns the index of the first.
  int AddRange(std::span<const double> values) { return AppendSlots(values); }
  double GetItem(int index) const { return At(index); }

  void AppendText(VrmlWriter& out) const override {
    AppendItems(out, [](VrmlWriter& o, double item) { o.Short(item); });
  }
};

class TKelVRMLMFColor final : public TKelVRMLMFObjects<TKelVRMLSFColor> {
 public:
  // Components outside 0..1 are refused as by TKelVRMLSFColor.
  int Add(double red, double green, double blue) {
    return AppendNew(TKelVRMLSFColor(red, green, blue));
  }
  // One item for each red, green, blue triple, as Add makes it; returns the
  // index of the first. A count that is not a multiple of 3 throws
  // EKelVrmlError.
  int AddRange(std::span<const double> rgb) {
    return AppendTriples(rgb, [](double r, double g, double b) { return TKelVRMLSFColor(r, g, b); });
  }
};

class TKelVrmlMFVec3F final : public TKelVRMLMFObjects<TKelVrmlSFVec3F> {
 public:
  int Add(double x, double y, double z) { return AppendNew(TKelVrmlSFVec3F(x, y, z)); }
  // One item for each x, y, z triple; returns the index of the first. A count
  // that is not a multiple of 3 throws EKelVrmlError.
  int AddRange(std::span<const double> xyz) {
    return AppendTriples(xyz, [](double x, double y, double z) { return TKelVrmlSFVec3F(x, y, z); });
  }
};

// Strings, written quoted and escaped; empty strings are kept but not written.
class TKelVRMLMFString final : public TKelVRMLMFType {
 public:
  int Add(const std::string& text);
  int Count() const override { return static_cast<int>(Strings.size()); }
  void Delete(int index) override;
  void Clear() override { Strings.clear(); }
  void AppendText(VrmlWriter& out) const override;

  std::vector<std::string> Strings;
};

}  // namespace KelVrmlA
