/*
 * Implements the value types of VRML fields: vectors, rotations, colours and the lists of them.
 * Number lists sit on an array that either owns its memory or borrows it from an owner it keeps
 * alive, and that copies borrowed numbers before changing them. Lists of vectors and colours start
 * as packed triples in such an array. The first GetItem turns them into separate objects, so that
 * callers can hold and edit an item, and from then on the objects are the data. Clear and Borrow
 * return a list to the packed form.
 */
#include "KelVrmlA/VrmlValues.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlFields.h"
#include "model/ListAccess.h"
#include "model/ListIndex.h"

namespace KelVrmlA {

// ---------------------------------------------------------------------------
// Single values

void TKelVrmlSFVec3F::SetValue(double x, double y, double z) {
  X = x;
  Y = y;
  Z = z;
}

namespace {
// NaN fails both comparisons, so it is refused like any value out of range.
bool Within(double value, double low, double high) { return value >= low && value <= high; }
}  // namespace

TKelVRMLSFRotation::TKelVRMLSFRotation(double x, double y, double z, double angle) {
  SetValue(x, y, z, angle);
}

// A component outside -1 to 1 is ignored and the old one stays, while the others are still set.
// SetValue(2, 0, 1, 0.5) keeps the previous x and takes y 0, z 1 and angle 0.5. The angle has no
// range check, and the axis is not normalised.
void TKelVRMLSFRotation::SetValue(double x, double y, double z, double angle) {
  SetX(x);
  SetY(y);
  SetZ(z);
  Angle = angle;
}

void TKelVRMLSFRotation::SetX(double value) {
  if (Within(value, -1, 1)) x_ = value;
}
void TKelVRMLSFRotation::SetY(double value) {
  if (Within(value, -1, 1)) y_ = value;
}
void TKelVRMLSFRotation::SetZ(double value) {
  if (Within(value, -1, 1)) z_ = value;
}

TKelVRMLSFColor::TKelVRMLSFColor(double red, double green, double blue) {
  SetValue(red, green, blue);
}

// Each component is judged alone, so a call may change only part of the colour: (0.5, 3, 1) sets
// red and blue and leaves green as it was.
void TKelVRMLSFColor::SetValue(double red, double green, double blue) {
  SetRed(red);
  SetGreen(green);
  SetBlue(blue);
}

void TKelVRMLSFColor::SetRed(double value) {
  if (Within(value, 0, 1)) red_ = value;
}
void TKelVRMLSFColor::SetGreen(double value) {
  if (Within(value, 0, 1)) green_ = value;
}
void TKelVRMLSFColor::SetBlue(double value) {
  if (Within(value, 0, 1)) blue_ = value;
}

namespace {
// A NaN in the given value acts as a wildcard that matches whatever the colour holds.
bool SameComponent(double mine, double given) { return std::isnan(given) || mine == given; }
}  // namespace

bool TKelVRMLSFColor::Equals(double red, double green, double blue) const {
  return SameComponent(red_, red) && SameComponent(green_, green) && SameComponent(blue_, blue);
}

// ---------------------------------------------------------------------------
// Number arrays

namespace {

// 2 shifted left by 20 is 2097152 bytes, or 2 MiB.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Large arrays start on a huge-page boundary and ask for huge pages, so that
// filling them does not fault page by page.
void* AllocateNumbers(std::size_t bytes) {
  if (bytes >= kHugePage) {
    // Exactly the size asked for: a partly used last huge page would cost
    // up to 2 MiB for nothing, so the tail stays in small pages.
    void* memory = nullptr;
    // Memory from posix_memalign is released with free, just like that from malloc below, so the
    // array needs no record of which branch was taken.
    if (posix_memalign(&memory, kHugePage, bytes) != 0) throw std::bad_alloc();
    // The mask rounds the length down to whole huge pages: of 5 MiB, 4 MiB are covered by the
    // hint.
    madvise(memory, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);  // a hint: failing changes nothing
    return memory;
  }
  void* memory = std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void CheckCount(int count) {
  // Must run before the cast to size_t, where a negative count would become a huge one.
  if (count < 0) throw EKelVrmlError("Cannot make room for " + std::to_string(count) + " items");
}

}  // namespace

template <class Number>
TVrmlNumberArray<Number>::~TVrmlNumberArray() {
  Clear();
}

template <class Number>
std::size_t TVrmlNumberArray<Number>::GrownCapacity(std::size_t more) const {
  // Written as a subtraction so that the test itself cannot overflow, as size_ + more could.
  if (more > SIZE_MAX / sizeof(Number) - size_) throw std::bad_alloc();
  // Doubling keeps repeated appends cheap: 16 full slots and one more give 32. A borrowed array
  // has capacity 0, so 100 borrowed numbers and 3 more give 103.
  return std::max({size_ + more, 2 * capacity_, std::size_t{16}});
}

template <class Number>
void TVrmlNumberArray<Number>::Grow(std::size_t capacity) {
  if (capacity > SIZE_MAX / sizeof(Number)) throw std::bad_alloc();
  // Allocation comes first, so a failure leaves the array as it was. The old numbers must be
  // copied before they are freed or their owner is released, as either step may end their memory.
  auto* grown = static_cast<Number*>(AllocateNumbers(capacity * sizeof(Number)));
  if (size_ != 0) std::memcpy(grown, data_, size_ * sizeof(Number));
  if (capacity_ != 0) std::free(const_cast<Number*>(data_));
  owner_.reset();
  data_ = grown;
  capacity_ = capacity;
}

template <class Number>
void TVrmlNumberArray<Number>::Reserve(std::size_t count) {
  // A borrowed array is copied even for a small count, and the larger of the two sizes is taken so
  // that the existing numbers fit.
  if (count > capacity_ || IsBorrowed()) Grow(std::max(count, size_));
}

// The caller must have checked the range. Own comes first because the shift writes to the numbers.
// With 9 numbers, first 3 and count 3, the last three move to position 3 and the size becomes 6.
template <class Number>
void TVrmlNumberArray<Number>::Erase(std::size_t first, std::size_t count) {
  Number* numbers = Own();
  std::memmove(numbers + first, numbers + first + count, (size_ - first - count) * sizeof(Number));
  size_ -= count;
}

template <class Number>
void TVrmlNumberArray<Number>::Borrow(const Number* data, std::size_t size, std::shared_ptr<const void> owner) {
  // Drops the previous contents first. The owner arrives by value, so it survives even if this
  // array held another reference to it. An empty range keeps no owner.
  Clear();
  if (size == 0) return;
  data_ = data;
  size_ = size;
  owner_ = std::move(owner);
}

template <class Number>
void TVrmlNumberArray<Number>::Clear() {
  // Capacity is nonzero only for memory the array allocated itself; borrowed numbers have capacity
  // 0 and are left to their owner.
  if (capacity_ != 0) std::free(const_cast<Number*>(data_));
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  owner_.reset();
}

// The member templates are defined in this source file, so another number type needs its own line
// here to link.
template class TVrmlNumberArray<double>;
template class TVrmlNumberArray<std::int32_t>;

// ---------------------------------------------------------------------------
// Lists

void TKelVRMLMFType::RefuseRoom(std::size_t count, std::size_t more) {
  throw EKelVrmlError("A list holds at most " + std::to_string(kMaxCount) + " items, not " +
                      std::to_string(count + more));
}

// Returns the index of the first new item: adding 3 values to a list of 5 gives 5. An empty range
// adds nothing and returns the current count.
template <class Number>
int TKelVRMLMFNumbers<Number>::AddRange(std::span<const Number> values) {
  CheckRoom(numbers_.Size(), values.size());
  const int first = Count();
  if (!values.empty()) std::memcpy(numbers_.Append(values.size()), values.data(), values.size_bytes());
  return first;
}

template <class Number>
Number TKelVRMLMFNumbers<Number>::GetItem(int index) const {
  CheckListIndex(index, numbers_.Size());
  return numbers_.Data()[index];
}

template <class Number>
void TKelVRMLMFNumbers<Number>::Delete(int index) {
  CheckListIndex(index, numbers_.Size());
  numbers_.Erase(static_cast<std::size_t>(index), 1);
}

template <class Number>
void TKelVRMLMFNumbers<Number>::Reserve(int count) {
  CheckCount(count);
  numbers_.Reserve(static_cast<std::size_t>(count));
}

template <class Number>
void TKelVRMLMFNumbers<Number>::Borrow(std::span<const Number> values, std::shared_ptr<const void> owner) {
  // The list is replaced, not extended, so the room check starts from 0.
  CheckRoom(0, values.size());
  numbers_.Borrow(values.data(), values.size(), std::move(owner));
}

template class TKelVRMLMFNumbers<std::int32_t>;
template class TKelVRMLMFNumbers<double>;

void TKelVRMLMFInt32::Describe(TVrmlFieldVisitor& visitor, std::string_view name) const {
  visitor.Int32s(name, *this);
}

void TKelVRMLMFFloat::Describe(TVrmlFieldVisitor& visitor, std::string_view name) const {
  visitor.Floats(name, *this);
}

namespace {

// The numbers of an item as a list holds them, after the item's own rules.
void Store(double* numbers, const TKelVrmlSFVec3F& item) {
  numbers[0] = item.X;
  numbers[1] = item.Y;
  numbers[2] = item.Z;
}
void Store(double* numbers, const TKelVRMLSFColor& item) {
  numbers[0] = item.Red();
  numbers[1] = item.Green();
  numbers[2] = item.Blue();
}

}  // namespace

template <class Item>
TKelVRMLMFObjects<Item>::TKelVRMLMFObjects() = default;
template <class Item>
TKelVRMLMFObjects<Item>::~TKelVRMLMFObjects() = default;

template <class Item>
std::size_t TKelVRMLMFObjects<Item>::Size() const {
  // The objects, once they exist, decide the size; otherwise three numbers make one item, so 9
  // numbers are 3 items.
  return objects_ ? objects_->slots.size() : numbers_.Size() / 3;
}

template <class Item>
int TKelVRMLMFObjects<Item>::Count() const {
  return static_cast<int>(Size());
}

template <class Item>
bool TKelVRMLMFObjects<Item>::IsBorrowed() const {
  return !objects_ && numbers_.IsBorrowed();
}

template <class Item>
std::shared_ptr<const void> TKelVRMLMFObjects<Item>::BorrowOwner() const {
  return IsBorrowed() ? numbers_.Owner() : nullptr;
}

template <class Item>
int TKelVRMLMFObjects<Item>::AppendTriple(double a, double b, double c) {
  CheckRoom(Size(), 1);
  // Building an item first applies its range rules, so a colour component outside 0 to 1 is not
  // stored as given in either form.
  const Item item(a, b, c);
  if (objects_) {
    objects_->New(item);
  } else {
    Store(numbers_.Append(3), item);
  }
  return Count() - 1;
}

// The count is checked before anything is stored: 7 numbers throw and leave the list alone, while
// 6 numbers added to 4 items give items 4 and 5 and return 4.
template <class Item>
int TKelVRMLMFObjects<Item>::AppendTriples(std::span<const double> triples) {
  if (triples.size() % 3 != 0)
    throw EKelVrmlError("A list of triples needs a multiple of 3 numbers, not " + std::to_string(triples.size()));
  const std::size_t count = triples.size() / 3;
  CheckRoom(Size(), count);
  const int first = Count();
  if (objects_) {
    // Space for the pointers is reserved before the items are claimed, so the push_back calls
    // below do not allocate.
    objects_->slots.reserve(objects_->slots.size() + count);
    Item* items = objects_->Claim(count);
    for (std::size_t i = 0; i < count; ++i) {
      items[i] = Item(triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]);
      objects_->slots.push_back(items + i);
    }
    return first;
  }
  double* numbers = numbers_.Append(triples.size());
  for (std::size_t i = 0; i < triples.size(); i += 3)
    Store(numbers + i, Item(triples[i], triples[i + 1], triples[i + 2]));
  return first;
}

// Even a call meant only for reading converts a packed or borrowed list and copies its items; use
// ValueAt to read without that.
template <class Item>
Item* TKelVRMLMFObjects<Item>::GetItem(int index) {
  CheckListIndex(index, static_cast<std::size_t>(Count()));
  if (!objects_) {
    // From now on every item is an object of its own.
    auto objects = std::make_unique<Objects>();
    const std::size_t count = numbers_.Size() / 3;
    objects->slots.reserve(count);
    Item* items = objects->Claim(count);
    const double* p = numbers_.Data();
    for (std::size_t i = 0; i < count; ++i, p += 3) {
      items[i] = Item(p[0], p[1], p[2]);
      objects->slots.push_back(items + i);
    }
    // The new form is complete before it is installed, so an exception during the conversion
    // leaves the packed list in place. Clearing the numbers then frees them or releases the
    // borrow.
    objects_ = std::move(objects);
    numbers_.Clear();
  }
  return objects_->slots[static_cast<std::size_t>(index)];
}

// Works on both forms without converting and returns a copy, so changing the result does not
// change the list.
template <class Item>
Item TKelVRMLMFObjects<Item>::ValueAt(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(Count()));
  if (objects_) return *objects_->slots[static_cast<std::size_t>(index)];
  const double* p = numbers_.Data() + 3 * static_cast<std::size_t>(index);
  return Item(p[0], p[1], p[2]);
}

template <class Item>
void TKelVRMLMFObjects<Item>::Delete(int index) {
  CheckListIndex(index, static_cast<std::size_t>(Count()));
  // Packed items are removed as three numbers: index 2 erases positions 6 to 8.
  if (!objects_) return numbers_.Erase(3 * static_cast<std::size_t>(index), 3);
  auto& slots = objects_->slots;
  // The item object goes on the free list instead of being destroyed; only its pointer leaves the
  // slots, and the other items keep their addresses.
  objects_->free.push_back(slots[static_cast<std::size_t>(index)]);
  slots.erase(slots.begin() + index);
}

template <class Item>
void TKelVRMLMFObjects<Item>::Clear() {
  objects_.reset();
  numbers_.Clear();
}

template <class Item>
void TKelVRMLMFObjects<Item>::Reserve(int count) {
  CheckCount(count);
  const auto total = static_cast<std::size_t>(count);
  if (!objects_) return numbers_.Reserve(3 * total);
  if (total > objects_->slots.size()) {
    objects_->slots.reserve(total);
    // Room is asked for the missing items only: with 10 present, Reserve(25) asks for 15. A
    // smaller count does nothing.
    objects_->Room(total - objects_->slots.size());
  }
}

template <class Item>
void TKelVRMLMFObjects<Item>::Borrow(std::span<const double> triples, std::shared_ptr<const void> owner) {
  if (triples.size() % 3 != 0)
    throw EKelVrmlError("A list of triples needs a multiple of 3 numbers, not " + std::to_string(triples.size()));
  CheckRoom(0, triples.size() / 3);
  // The objects must go, since they take precedence over the numbers and would hide the borrowed
  // ones. Both checks come first, so a refused call keeps the old contents.
  objects_.reset();
  numbers_.Borrow(triples.data(), triples.size(), std::move(owner));
}

template class TKelVRMLMFObjects<TKelVrmlSFVec3F>;
template class TKelVRMLMFObjects<TKelVRMLSFColor>;

void TKelVRMLMFColor::Describe(TVrmlFieldVisitor& visitor, std::string_view name) const {
  visitor.Colors(name, *this);
}

void TKelVrmlMFVec3F::Describe(TVrmlFieldVisitor& visitor, std::string_view name) const {
  visitor.Vec3s(name, *this);
}

// Returns the index of the new string, which is the old count. The room check runs first, so a
// full list stays unchanged.
int TKelVRMLMFString::Add(const std::string& text) {
  CheckRoom(Strings.size(), 1);
  Strings.push_back(text);
  return static_cast<int>(Strings.size()) - 1;
}

void TKelVRMLMFString::Delete(int index) {
  CheckListIndex(index, Strings.size());
  Strings.erase(Strings.begin() + index);
}

// The strings are passed on even when there are none, so a caller that wants to skip an empty list
// has to test for it beforehand.
void TKelVRMLMFString::Describe(TVrmlFieldVisitor& visitor, std::string_view name) const {
  visitor.Strings(name, Strings, TVrmlStringsForm::List);
}

}  // namespace KelVrmlA
