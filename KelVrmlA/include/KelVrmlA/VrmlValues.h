#pragma once
// Field values: single vectors, rotations and colors, and the value lists.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KelVrmlA/VrmlOptions.h"

namespace KelVrmlA {

class TVrmlFieldVisitor;
struct TVrmlListAccess;

class TKelVrmlSFVec3F {
 public:
  explicit TKelVrmlSFVec3F(double x = 0, double y = 0, double z = 0) : X(x), Y(y), Z(z) {}
  void SetValue(double x, double y, double z);
  // Short forms: .5 -20 1.5E2
  std::string GetText(const TVrmlWriteOptions& options = {}) const;
  void AppendText(std::string& text, const TVrmlWriteOptions& options = {}) const;
  // Plain forms (0.5 -20 1.5E2), as bounding boxes and the box size write it.
  std::string GetPlainText(const TVrmlWriteOptions& options = {}) const;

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
  // Plain forms: 0 0 1 -1.6
  std::string GetText(const TVrmlWriteOptions& options = {}) const;
  void AppendText(std::string& text, const TVrmlWriteOptions& options = {}) const;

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
  // Short forms: .8 .8 .8
  std::string GetText(const TVrmlWriteOptions& options = {}) const;
  void AppendText(std::string& text, const TVrmlWriteOptions& options = {}) const;

 private:
  double red_ = 0, green_ = 0, blue_ = 0;
};

// The numbers a list holds: its own, or a caller's array that it borrows.
// Own numbers are kept contiguous; large arrays are placed so that the
// system can back them with huge pages.
template <class Number>
class TVrmlNumberArray {
 public:
  TVrmlNumberArray() = default;
  ~TVrmlNumberArray();
  TVrmlNumberArray(const TVrmlNumberArray&) = delete;
  TVrmlNumberArray& operator=(const TVrmlNumberArray&) = delete;

  std::size_t Size() const { return size_; }
  const Number* Data() const { return data_; }
  bool IsBorrowed() const { return data_ != nullptr && capacity_ == 0; }
  // What keeps a borrowed array alive, as Borrow got it.
  const std::shared_ptr<const void>& Owner() const { return owner_; }

  // Room for `count` more numbers at the end, counted in the size; a
  // borrowed array is copied first.
  Number* Append(std::size_t count) {
    // A borrowed array has no capacity: it is always copied first.
    if (size_ + count > capacity_) [[unlikely]]
      Grow(GrownCapacity(count));
    Number* room = Own() + size_;
    size_ += count;
    return room;
  }
  // The own numbers, for changing; a borrowed array is copied first.
  Number* Own() {
    if (IsBorrowed()) Grow(size_);
    return const_cast<Number*>(data_);
  }
  void Reserve(std::size_t count);
  void Erase(std::size_t first, std::size_t count);
  void Borrow(const Number* data, std::size_t size, std::shared_ptr<const void> owner);
  void Clear();

 private:
  // Room for `more` numbers past the size, growing as a vector does.
  std::size_t GrownCapacity(std::size_t more) const;
  // Own numbers with exactly this capacity (at least the size), the old
  // ones copied.
  void Grow(std::size_t capacity);

  // The caller's array while borrowed (capacity_ 0), else the own one.
  const Number* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::shared_ptr<const void> owner_;
};

// A multi-value field. It holds at most kMaxCount items, as many as Count()
// and the indexes count: adding or borrowing more throws EKelVrmlError and
// leaves the list as it was.
class TKelVRMLMFType {
 public:
  static constexpr std::size_t kMaxCount = INT_MAX;

  TKelVRMLMFType() = default;
  virtual ~TKelVRMLMFType() = default;
  TKelVRMLMFType(const TKelVRMLMFType&) = delete;
  TKelVRMLMFType& operator=(const TKelVRMLMFType&) = delete;

  virtual int Count() const = 0;
  // "[item,item]"; "[]" without items.
  std::string GetText(const TVrmlWriteOptions& options = {}) const;
  void AppendText(std::string& text, const TVrmlWriteOptions& options = {}) const;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  // Tells the list to `visitor` as the value of the field `name`.
  virtual void Describe(TVrmlFieldVisitor& visitor, std::string_view name) const = 0;

 protected:
  // Throws unless `more` items fit beside the `count` held.
  static void CheckRoom(std::size_t count, std::size_t more) {
    if (count > kMaxCount || more > kMaxCount - count) [[unlikely]]
      RefuseRoom(count, more);
  }

 private:
  [[noreturn]] static void RefuseRoom(std::size_t count, std::size_t more);
};

// The four lists of numeric items.
//
// Borrowing: Borrow makes a list read a caller's array in place, without a
// copy, as the list's whole content. With no owner the caller keeps the
// array alive and its size unchanged for as long as the list may be written;
// with an owner, the list keeps that owner alive until the array is no longer
// used. Changes to the array's numbers show in the next write. The list's
// editing calls (Add, AddRange, Delete, Reserve, GetItem of a color or
// vector list) first copy the array into the list, which then holds its own
// numbers; Clear forgets the array.
class TKelVRMLMFType1 : public TKelVRMLMFType {
 public:
  // Room for this many items in all, so large lists grow without copying;
  // a negative count throws EKelVrmlError.
  virtual void Reserve(int count) = 0;
  virtual bool IsBorrowed() const = 0;
  // The owner given to Borrow while the list reads that array in place;
  // nullptr otherwise (a caller who keeps the array alive gave none).
  virtual std::shared_ptr<const void> BorrowOwner() const = 0;
};

// Integers or reals, one number an item.
template <class Number>
class TKelVRMLMFNumbers : public TKelVRMLMFType1 {
 public:
  int Count() const override { return static_cast<int>(numbers_.Size()); }
  int Add(Number value) {
    CheckRoom(numbers_.Size(), 1);
    *numbers_.Append(1) = value;
    return Count() - 1;
  }
  // Adds every value in order; returns the index of the first.
  int AddRange(std::span<const Number> values);
  Number GetItem(int index) const;
  // Every item, in order.
  std::span<const Number> Values() const { return {numbers_.Data(), numbers_.Size()}; }
  void Delete(int index) override;
  void Clear() override { numbers_.Clear(); }
  void Reserve(int count) override;
  void Borrow(std::span<const Number> values, std::shared_ptr<const void> owner = nullptr);
  bool IsBorrowed() const override { return numbers_.IsBorrowed(); }
  std::shared_ptr<const void> BorrowOwner() const override {
    return IsBorrowed() ? numbers_.Owner() : nullptr;
  }

 private:
  TVrmlNumberArray<Number> numbers_;
};

class TKelVRMLMFInt32 final : public TKelVRMLMFNumbers<std::int32_t> {
 public:
  void Describe(TVrmlFieldVisitor& visitor, std::string_view name) const override;
};

class TKelVRMLMFFloat final : public TKelVRMLMFNumbers<double> {
 public:
  void Describe(TVrmlFieldVisitor& visitor, std::string_view name) const override;
};

// Colors or vectors, three numbers an item. While nobody has asked for an
// item object the list holds only the numbers; GetItem gives every item an
// object of its own from then on (until Clear), which keeps its address
// while it is in the list and whose later changes show in the list's text.
template <class Item>
class TKelVRMLMFObjects : public TKelVRMLMFType1 {
 public:
  TKelVRMLMFObjects();
  ~TKelVRMLMFObjects() override;

  int Count() const override;
  // The list's own object.
  Item* GetItem(int index);
  // A copy of the item; never changes the list.
  Item ValueAt(int index) const;
  void Delete(int index) override;
  void Clear() override;
  void Reserve(int count) override;
  // Reads `triples` (a multiple of 3 numbers) in place; see TKelVRMLMFType1.
  void Borrow(std::span<const double> triples, std::shared_ptr<const void> owner = nullptr);
  bool IsBorrowed() const override;
  std::shared_ptr<const void> BorrowOwner() const override;

 protected:
  int AppendTriple(double a, double b, double c);
  int AppendTriples(std::span<const double> triples);
  std::size_t Size() const;

 private:
  friend struct TVrmlListAccess;
  struct Objects;

  // Three numbers an item while objects_ does not exist.
  TVrmlNumberArray<double> numbers_;
  std::unique_ptr<Objects> objects_;
};

class TKelVRMLMFColor final : public TKelVRMLMFObjects<TKelVRMLSFColor> {
 public:
  // Components outside 0..1 are refused as by TKelVRMLSFColor.
  int Add(double red, double green, double blue) { return AppendTriple(red, green, blue); }
  // One item for each red, green, blue triple, as Add makes it; returns the
  // index of the first. A count that is not a multiple of 3 throws
  // EKelVrmlError.
  int AddRange(std::span<const double> rgb) { return AppendTriples(rgb); }
  void Describe(TVrmlFieldVisitor& visitor, std::string_view name) const override;
};

class TKelVrmlMFVec3F final : public TKelVRMLMFObjects<TKelVrmlSFVec3F> {
 public:
  int Add(double x, double y, double z) { return AppendTriple(x, y, z); }
  // One item for each x, y, z triple; returns the index of the first. A count
  // that is not a multiple of 3 throws EKelVrmlError.
  int AddRange(std::span<const double> xyz) { return AppendTriples(xyz); }
  void Describe(TVrmlFieldVisitor& visitor, std::string_view name) const override;
};

// Strings, written quoted and escaped; empty strings are kept but not written.
class TKelVRMLMFString final : public TKelVRMLMFType {
 public:
  int Add(const std::string& text);
  int Count() const override { return static_cast<int>(Strings.size()); }
  void Delete(int index) override;
  void Clear() override { Strings.clear(); }
  void Describe(TVrmlFieldVisitor& visitor, std::string_view name) const override;

  std::vector<std::string> Strings;
};

}  // namespace KelVrmlA
