#pragma once
// The writers of number texts that every encoding shares.

#include <cstddef>
#include <cstdint>

namespace KelVrmlA::detail {

// Room that any number's text fits in, with the scratch bytes that the
// writers store past its end.
constexpr std::size_t kMaxNumberLength = 48;

// Write a number's text at `text` (kMaxNumberLength bytes of room) and
// return its length. The separator and precision are passed in so that a
// writer reads the settings once, not per number.
std::size_t WritePlain(char* text, double value, char separator, int precision);
std::size_t WriteShort(char* text, double value, char separator, int precision);
std::size_t WriteInt(char* text, std::int32_t value);

// A caller's precision as the writers take it: 1 to 17 digits, or 0 for the
// shortest text that reads back as the same float.
constexpr int ClampPrecision(int precision) {
  return precision == 0 ? 0 : precision < 1 ? 1 : precision > 17 ? 17 : precision;
}

// The reals of one write: precision and separator with the constants their
// texts need, worked out once.
struct RealForm {
  RealForm(int precision, char separator);

  // One number at `text` (kMaxNumberLength bytes of room); returns its end.
  char* Plain(char* text, double value) const;
  char* Short(char* text, double value) const;

  // Lists, each item in the short form, items apart by `between`; a
  // separator also before the first item where `leading` is set. Room for
  // count * kMaxListItem (triples: three times that) is needed. Color
  // components outside 0..1 are written as 0 where `colors` is set.
  static constexpr std::size_t kMaxListItem = kMaxNumberLength + 1;
  char* Shorts(char* text, const double* values, std::size_t count, char between, bool leading) const;
  char* ShortTriples(char* text, const double* values, std::size_t count, char between, bool leading,
                     bool colors) const;

  int precision;
  char separator;
  // The biased binary exponents that the fast path takes: low, and how far
  // above it. None for the precisions it does not write.
  unsigned fastLow = 4096;
  unsigned fastSpan = 0;
  // 10^precision and its tenth; the factor that widens the digits to the
  // 2, 4, 8 or 17 that they are laid out from.
  std::uint64_t upper = 0;
  std::uint64_t lower = 0;
  std::uint64_t toDigits = 0;
  // A scaled number whose fraction lies this near one half goes to the
  // exact paths.
  double nearHalf = 0;
  // From 9 digits: where the fraction after the digits rounds up, in 64-bit
  // fixed point.
  std::uint64_t halfLine = 0;
  // The start of a number below 1, "." then zeros, and "0." then zeros.
  std::uint64_t starts[2] = {};
  std::uint64_t separatorByte = 0;
  // Where the digits of a number below 1 start in the short form, for a
  // positive and a negative number: 1 where the zero of "0." is dropped
  // (before a full stop only), else 2.
  int shortLeads[2] = {2, 2};
  // 10^(precision - e) at scales[-e].
  const double* scales = nullptr;
  // Lists of 1 to 8 digits four at a time (where the processor has AVX2);
  // the same texts either way.
  bool fourWide = false;
};

// Integers, items apart by `between`, a separator before the first one where
// `leading` is set; room for count * kMaxIntItem is needed.
constexpr std::size_t kMaxIntItem = 24;
// `fourWide` off keeps them one or two at a time, as on processors without
// AVX2; the texts are the same.
char* WriteInts(char* text, const std::int32_t* values, std::size_t count, char between, bool leading,
                bool fourWide = true);

}  // namespace KelVrmlA::detail
