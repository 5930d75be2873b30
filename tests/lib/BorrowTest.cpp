// Lists that read a caller's array in place: the text is what the copied
// list would write, later changes to the array show in the next write, and
// editing the list copies the array first.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <string>
#include <limits>
#include <memory>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"

using namespace KelVrmlA;

namespace {

// However long the array, a borrowed list is this small.
static_assert(sizeof(TKelVrmlMFVec3F) <= 64 && sizeof(TKelVRMLMFColor) <= 64);
static_assert(sizeof(TKelVRMLMFInt32) <= 64 && sizeof(TKelVRMLMFFloat) <= 64);

TEST(Borrow, WritesWhatACopyWouldAndSeesLaterChanges) {
  std::vector<double> points = {0, 0, 0, 1, 0.5, 0, 0, 1, 2};
  // Components outside 0..1 are refused as Add refuses them.
  std::vector<double> colors = {1, 0, 0, 0, 1.5, 0, 0, 0, -1};
  std::vector<std::int32_t> indices = {0, 1, 2, -1};
  std::vector<double> heights = {0, 0.25, 0.5};

  TKelVrmlMFVec3F borrowedPoints, copiedPoints;
  TKelVRMLMFColor borrowedColors, copiedColors;
  TKelVRMLMFInt32 borrowedIndices, copiedIndices;
  TKelVRMLMFFloat borrowedHeights, copiedHeights;
  borrowedPoints.Borrow(points);
  copiedPoints.AddRange(points);
  borrowedColors.Borrow(colors);
  copiedColors.AddRange(colors);
  borrowedIndices.Borrow(indices);
  copiedIndices.AddRange(indices);
  borrowedHeights.Borrow(heights);
  copiedHeights.AddRange(heights);
  EXPECT_EQ(borrowedPoints.GetText(), copiedPoints.GetText());
  EXPECT_EQ(borrowedColors.GetText(), "[1 0 0,0 0 0,0 0 0]");
  EXPECT_EQ(borrowedIndices.GetText(), copiedIndices.GetText());
  EXPECT_EQ(borrowedHeights.GetText(), copiedHeights.GetText());
  EXPECT_EQ(borrowedColors.ValueAt(0).Red(), 1);
  EXPECT_TRUE(borrowedPoints.IsBorrowed());

  points[4] = 7;
  indices[0] = 2;
  EXPECT_EQ(borrowedPoints.GetText(), "[0 0 0,1 7 0,0 1 2]");
  EXPECT_EQ(borrowedIndices.GetText(), "[2,1,2,-1]");

  // Editing copies first: the caller's array stays as it is.
  borrowedPoints.Add(3, 3, 3);
  borrowedIndices.Delete(0);
  EXPECT_FALSE(borrowedPoints.IsBorrowed());
  EXPECT_EQ(points.size(), 9u);
  EXPECT_EQ(indices[0], 2);
  points[0] = 9;
  EXPECT_EQ(borrowedPoints.GetText(), "[0 0 0,1 7 0,0 1 2,3 3 3]");
  EXPECT_EQ(borrowedIndices.GetText(), "[1,2,-1]");
  borrowedColors.GetItem(1)->SetRed(0.5);
  EXPECT_EQ(borrowedColors.GetText(), "[1 0 0,.5 0 0,0 0 0]");
  EXPECT_EQ(colors[3], 0);
}

TEST(Borrow, AddingToALargeBorrowedArrayCopiesItWhole) {
  std::vector<double> values(30000, 0.5);
  std::vector<std::int32_t> indices(30000, 7);
  TKelVRMLMFFloat floats;
  TKelVRMLMFInt32 ints;
  TKelVrmlMFVec3F points;
  floats.Borrow(values);
  ints.Borrow(indices);
  points.Borrow(values);
  floats.Add(1);
  ints.AddRange(std::vector<std::int32_t>(100, 1));
  points.Add(1, 2, 3);
  EXPECT_EQ(floats.Count(), 30001);
  EXPECT_EQ(floats.GetItem(30000), 1);
  EXPECT_EQ(ints.Count(), 30100);
  EXPECT_EQ(points.Count(), 10001);
  EXPECT_EQ(points.ValueAt(10000).Z, 3);
}

TEST(Borrow, AnOwnerIsKeptAliveWhileTheListUsesTheArray) {
  auto array = std::make_shared<std::vector<double>>(std::vector<double>{1, 2, 3});
  const std::weak_ptr<std::vector<double>> watch = array;
  TKelVrmlMFVec3F list;
  list.Borrow(*array, array);
  array.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(list.GetText(), "[1 2 3]");
  list.Add(4, 5, 6);  // now the list's own copy
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(list.GetText(), "[1 2 3,4 5 6]");
}

// A caller that handed an owner over finds its array again through the list,
// as long as the list reads it.
TEST(Borrow, TheOwnerIsToldWhileTheListReadsTheArray) {
  auto array = std::make_shared<std::vector<double>>(std::vector<double>{1, 2, 3});
  TKelVrmlMFVec3F points;
  TKelVRMLMFFloat heights;
  EXPECT_EQ(points.BorrowOwner(), nullptr);
  points.Borrow(*array, array);
  heights.Borrow(*array, array);
  EXPECT_EQ(points.BorrowOwner(), array);
  EXPECT_EQ(heights.BorrowOwner(), array);
  points.Add(4, 5, 6);
  heights.Delete(0);
  EXPECT_EQ(points.BorrowOwner(), nullptr);
  EXPECT_EQ(heights.BorrowOwner(), nullptr);
  TKelVRMLMFInt32 unowned;
  const std::vector<std::int32_t> faces = {0, 1, 2, -1};
  unowned.Borrow(faces);
  EXPECT_TRUE(unowned.IsBorrowed());
  EXPECT_EQ(unowned.BorrowOwner(), nullptr);
}

TEST(Borrow, ABorrowedDocumentIsCheckedAndWrittenLikeACopiedOne) {
  std::vector<double> points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<std::int32_t> faces = {0, 1, 2, -1};
  auto build = [&](TKelVRMLFile& file, bool borrow) {
    auto* geometry = file.AddShape()->GetGeometry();
    geometry->SetKind(TVrmlGeometryKind::IndexedFaceSet);
    if (borrow) {
      geometry->GetCoord()->GetPoint()->Borrow(points);
      geometry->GetCoordIndex()->Borrow(faces);
    } else {
      geometry->GetCoord()->GetPoint()->AddRange(points);
      geometry->GetCoordIndex()->AddRange(faces);
    }
  };
  TKelVRMLFile borrowed, copied;
  build(borrowed, true);
  build(copied, false);
  for (auto encoding : {TVrmlEncoding::Vrml2, TVrmlEncoding::X3dClassic, TVrmlEncoding::X3dXml}) {
    TVrmlWriteOptions options;
    options.Encoding = encoding;
    EXPECT_EQ(borrowed.GetText(options), copied.GetText(options));
  }
  points[4] = std::numeric_limits<double>::infinity();
  EXPECT_THROW(borrowed.GetText(), EKelVrmlError);
  EXPECT_THROW(TKelVrmlMFVec3F().Borrow(std::vector<double>{1, 2}), EKelVrmlError);
}

// Address space for `count` numbers that may not be read: a list that
// touches them crashes the test.
template <class Number>
class Unreadable {
 public:
  explicit Unreadable(std::size_t count) : bytes_(count * sizeof(Number)) {
    memory_ = ::mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  }
  ~Unreadable() {
    if (memory_ != MAP_FAILED) ::munmap(memory_, bytes_);
  }
  bool Mapped() const { return memory_ != MAP_FAILED; }
  std::span<const Number> Span() const { return {static_cast<const Number*>(memory_), bytes_ / sizeof(Number)}; }

 private:
  std::size_t bytes_;
  void* memory_;
};

std::string TooMany(std::size_t count) {
  return "A list holds at most 2147483647 items, not " + std::to_string(count);
}

// Count() and the indexes are ints: a list takes no more items than they
// count, and a refused call leaves it as it was.
TEST(Borrow, ListsRefuseMoreItemsThanTheyCanCount) {
  constexpr std::size_t kMost = INT_MAX;
  const Unreadable<double> triples(3 * (std::size_t{1} << 32));
  const Unreadable<std::int32_t> ints(kMost + 1);
  if (!triples.Mapped() || !ints.Mapped()) GTEST_SKIP() << "no room for 96 GiB of address space";
  auto refused = [](auto call, std::size_t count, const char* what) {
    try {
      call();
      ADD_FAILURE() << what << ": taken";
    } catch (const EKelVrmlError& e) {
      EXPECT_EQ(e.what(), TooMany(count)) << what;
    }
  };

  TKelVrmlMFVec3F points;
  points.Add(1, 2, 3);
  refused([&] { points.Borrow(triples.Span().first(3 * (kMost + 6))); }, kMost + 6, "vectors borrowed");
  refused([&] { points.AddRange(triples.Span().first(3 * kMost)); }, kMost + 1, "vectors added");
  EXPECT_EQ(points.Count(), 1);
  EXPECT_EQ(points.GetText(), "[1 2 3]");
  TKelVRMLMFColor colors;
  refused([&] { colors.Borrow(triples.Span()); }, std::size_t{1} << 32, "colors borrowed");
  EXPECT_EQ(colors.Count(), 0);
  TKelVRMLMFInt32 indexes;
  refused([&] { indexes.Borrow(ints.Span()); }, kMost + 1, "indexes borrowed");
  TKelVRMLMFFloat heights;
  refused([&] { heights.Borrow(triples.Span().first(kMost + 1)); }, kMost + 1, "reals borrowed");

  // As many as an int counts are taken, and not one more.
  points.Borrow(triples.Span().first(3 * kMost));
  indexes.Borrow(ints.Span().first(kMost));
  EXPECT_EQ(points.Count(), INT_MAX);
  EXPECT_EQ(indexes.Count(), INT_MAX);
  refused([&] { points.Add(0, 0, 0); }, kMost + 1, "a vector added");
  refused([&] { indexes.Add(0); }, kMost + 1, "an index added");
  EXPECT_EQ(indexes.Count(), INT_MAX);
}

}  // namespace
