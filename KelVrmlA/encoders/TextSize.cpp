/*
 * Guesses how long a document's text will be by walking its nodes without writing them, and
 * reserves a string of that size. SizeEstimate takes the same calls as an encoder: Open counts a
 * node's own text and has the node describe its fields, and each field adds its share to size_.
 * Short lists are counted at a fixed length per item, long ones from a sample. The result is an
 * estimate and not a bound, so nothing may rely on the text fitting.
 */
#include "encoders/TextSize.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlValues.h"
#include "model/ListAccess.h"
#include "numbers/NumberText.h"

namespace KelVrmlA {

namespace {

// Items of a long list that are written to judge its numbers' length; a
// shorter list is judged by the longest text of its precision.
constexpr std::size_t kSamples = 512;

class SizeEstimate final : public NodeWalk {
 public:
  // perField_ covers punctuation, a line break and indentation: a two-character LineBreak and an
  // Indent of 2 give 16 + 2 + 16 = 34. A negative Indent counts as 0, as the cast would otherwise
  // make it a huge size.
  explicit SizeEstimate(const TVrmlWriteOptions& options)
      : precision_(detail::ClampPrecision(options.Precision)),
        perField_(16 + options.LineBreak.size() + static_cast<std::size_t>(std::max(options.Indent, 0)) * 8) {}

  std::size_t Size() const { return size_; }

  void Bool(std::string_view name, bool) override { Field(name, 8); }
  void Int32(std::string_view name, std::int32_t) override { Field(name, 12); }
  void Float(std::string_view name, double, TVrmlNumberForm) override { Field(name, detail::kMaxNumberLength); }
  // Counts the bytes as they are; characters that an encoding escapes come out longer.
  void String(std::string_view name, std::string_view text) override { Field(name, text.size()); }
  void Strings(std::string_view name, std::span<const std::string> items, TVrmlStringsForm) override {
    std::size_t size = 0;
    // The 4 covers an item's two quotes and its separator.
    for (const std::string& item : items) size += item.size() + 4;
    Field(name, size);
  }
  void Vec3(std::string_view name, const TKelVrmlSFVec3F&, TVrmlNumberForm) override {
    Field(name, 3 * detail::kMaxNumberLength);
  }
  void Rotation(std::string_view name, const TKelVRMLSFRotation&) override {
    Field(name, 4 * detail::kMaxNumberLength);
  }
  void Color(std::string_view name, const TKelVRMLSFColor&) override { Field(name, 3 * detail::kMaxNumberLength); }

  void Int32s(std::string_view name, const TKelVRMLMFInt32& list) override {
    const std::span<const std::int32_t> values = list.Values();
    Field(name, List(values.size(), [&](std::size_t i, char* text) { return detail::WriteInt(text, values[i]); }));
  }
  void Floats(std::string_view name, const TKelVRMLMFFloat& list) override {
    const std::span<const double> values = list.Values();
    Field(name, List(values.size(), [&](std::size_t i, char* text) { return Short(text, values[i]); }));
  }
  void Colors(std::string_view name, const TKelVRMLMFColor& list) override {
    Field(name, List(static_cast<std::size_t>(list.Count()), [&](std::size_t i, char* text) {
            const TKelVRMLSFColor item = list.ValueAt(static_cast<int>(i));
            // Each number overwrites the one before in `text`, as only the lengths matter; the 2
            // is for the blanks inside the triple.
            return Short(text, item.Red()) + Short(text, item.Green()) + Short(text, item.Blue()) + 2;
          }));
  }
  void Vec3s(std::string_view name, const TKelVrmlMFVec3F& list) override {
    Field(name, List(static_cast<std::size_t>(list.Count()), [&](std::size_t i, char* text) {
            const TKelVrmlSFVec3F item = list.ValueAt(static_cast<int>(i));
            return Short(text, item.X) + Short(text, item.Y) + Short(text, item.Z) + 2;
          }));
  }
  void Node(std::string_view name, const TKelVrmlSFNode& node) override {
    Field(name, 0);
    Walk(node, name);
  }

 protected:
  const TKelVrmlMFNode* Open(const TKelVrmlSFNode& node, std::string_view container, bool) override {
    // Keyword (twice in XML), DEF name, brackets, a containerField.
    size_ += 2 * node.NodeType.size() + node.DefName.size() + node.RawText.size() + container.size() + 32;
    // A raw text stands for the whole node, so its fields and children are not counted.
    if (!node.RawText.empty()) return nullptr;
    node.DescribeFields(*this);
    return node.AsGroup();
  }
  // Nothing to add: Open has counted the type name twice, for the end tag too.
  void Close(const TKelVrmlMFNode&, bool) override {}

 private:
  void Field(std::string_view name, std::size_t value) { size_ += name.size() + perField_ + value; }

  std::size_t Short(char* text, double value) const { return detail::WriteShort(text, value, '.', precision_); }

  // The list's items, each with its separator: a long list judged from
  // kSamples of them spread over it.
  template <class WriteItem>
  std::size_t List(std::size_t count, WriteItem writeItem) const {
    // The factor 3 allows for triples and is applied to single numbers as well. Below 4096 items,
    // 100 items at precision 6 count as 100 * 3 * 14 + 2 = 4202.
    if (count < 8 * kSamples) return count * 3 * (static_cast<std::size_t>(precision_ == 0 ? 9 : precision_) + 8) + 2;
    std::size_t sampled = 0;
    char text[detail::kMaxNumberLength];
    // The index stays below count because k stays below kSamples: 5120 items are sampled at 0, 10,
    // 20 and so on up to 5110. The 1 is the separator.
    for (std::size_t k = 0; k < kSamples; ++k) sampled += writeItem(k * count / kSamples, text) + 1;
    // Multiplied before dividing, to keep the fraction of the average: 3584 bytes sampled from
    // 5120 items give 35840 + 2.
    return sampled * count / kSamples + 2;
  }

  const int precision_;
  const std::size_t perField_;
  std::size_t size_ = 64;  // the header lines
};

}  // namespace

std::size_t EstimateTextSize(RootNodes roots, const TVrmlWriteOptions& options) {
  SizeEstimate estimate(options);
  for (const auto& root : roots) estimate.Walk(*root);
  // Room for a sample that came out short; what is reserved and never
  // written costs address space only.
  return estimate.Size() + estimate.Size() / 8 + 4096;
}

}  // namespace KelVrmlA

namespace KelVrmlA {

void ReserveText(std::string& text, std::size_t size) {
  text.reserve(size);
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  // From 8 MiB on, at least three whole huge pages lie inside the buffer wherever it starts.
  if (text.capacity() < 4 * kHugePage) return;
  // The start is rounded up and the end down, so the advice covers only pages wholly inside the
  // string's buffer and leaves neighbouring memory alone.
  const auto begin = (reinterpret_cast<std::uintptr_t>(text.data()) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(text.data()) + text.capacity()) & ~(kHugePage - 1);
  // Advice only: where it is refused the pages are small, as before.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace KelVrmlA
