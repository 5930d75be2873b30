#include "KelVrmlA/VrmlFormat.h"

#include "numbers/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>

namespace KelVrmlA {

namespace {

char LocaleDecimalSeparator() {
  try {
    const std::locale user("");
    const char point = std::use_facet<std::numpunct<char>>(user).decimal_point();
    return point != '\0' ? point : '.';
  } catch (...) {
    return '.';  // no usable locale: the classic separator
  }
}


// 10^k for k in [kMinPow, kMaxPow], each the Real nearest to it: decimal
// literals, which the compiler rounds exactly, so the tables are constants
// that are ready before any dynamic initialisation. Doubles serve the fast
// path; the longer mantissa of long double decides most of the values that
// doubles cannot.
#define KELVRML_UP(d, s) \
  1e##d##0##s, 1e##d##1##s, 1e##d##2##s, 1e##d##3##s, 1e##d##4##s, \
  1e##d##5##s, 1e##d##6##s, 1e##d##7##s, 1e##d##8##s, 1e##d##9##s
#define KELVRML_DOWN(d, s) \
  1e-##d##9##s, 1e-##d##8##s, 1e-##d##7##s, 1e-##d##6##s, 1e-##d##5##s, \
  1e-##d##4##s, 1e-##d##3##s, 1e-##d##2##s, 1e-##d##1##s, 1e-##d##0##s
// 1e-299 to 1e299, with `s` the literal suffix.
#define KELVRML_POWERS_OF_TEN(s)                                                     \
  KELVRML_DOWN(29, s), KELVRML_DOWN(28, s), KELVRML_DOWN(27, s), KELVRML_DOWN(26, s), \
  KELVRML_DOWN(25, s), KELVRML_DOWN(24, s), KELVRML_DOWN(23, s), KELVRML_DOWN(22, s), \
  KELVRML_DOWN(21, s), KELVRML_DOWN(20, s), KELVRML_DOWN(19, s), KELVRML_DOWN(18, s), \
  KELVRML_DOWN(17, s), KELVRML_DOWN(16, s), KELVRML_DOWN(15, s), KELVRML_DOWN(14, s), \
  KELVRML_DOWN(13, s), KELVRML_DOWN(12, s), KELVRML_DOWN(11, s), KELVRML_DOWN(10, s), \
  KELVRML_DOWN(9, s), KELVRML_DOWN(8, s), KELVRML_DOWN(7, s), KELVRML_DOWN(6, s),     \
  KELVRML_DOWN(5, s), KELVRML_DOWN(4, s), KELVRML_DOWN(3, s), KELVRML_DOWN(2, s),     \
  KELVRML_DOWN(1, s),                                                                \
  1e-9##s, 1e-8##s, 1e-7##s, 1e-6##s, 1e-5##s, 1e-4##s, 1e-3##s, 1e-2##s, 1e-1##s,    \
  1e0##s, 1e1##s, 1e2##s, 1e3##s, 1e4##s, 1e5##s, 1e6##s, 1e7##s, 1e8##s, 1e9##s,     \
  KELVRML_UP(1, s), KELVRML_UP(2, s), KELVRML_UP(3, s), KELVRML_UP(4, s),             \
  KELVRML_UP(5, s), KELVRML_UP(6, s), KELVRML_UP(7, s), KELVRML_UP(8, s),             \
  KELVRML_UP(9, s), KELVRML_UP(10, s), KELVRML_UP(11, s), KELVRML_UP(12, s),          \
  KELVRML_UP(13, s), KELVRML_UP(14, s), KELVRML_UP(15, s), KELVRML_UP(16, s),         \
  KELVRML_UP(17, s), KELVRML_UP(18, s), KELVRML_UP(19, s), KELVRML_UP(20, s),         \
  KELVRML_UP(21, s), KELVRML_UP(22, s), KELVRML_UP(23, s), KELVRML_UP(24, s),         \
  KELVRML_UP(25, s), KELVRML_UP(26, s), KELVRML_UP(27, s), KELVRML_UP(28, s),         \
  KELVRML_UP(29, s)

constexpr int kMinPow = -299;
constexpr int kMaxPow = 299;

template <class Real>
struct Pow10Table {
  std::array<Real, kMaxPow - kMinPow + 1> values;
  constexpr Real operator[](int k) const { return values[static_cast<std::size_t>(k - kMinPow)]; }
};

constexpr Pow10Table<double> kPow10{{KELVRML_POWERS_OF_TEN()}};
constexpr Pow10Table<long double> kLongPow10{{KELVRML_POWERS_OF_TEN(L)}};

#undef KELVRML_POWERS_OF_TEN
#undef KELVRML_DOWN
#undef KELVRML_UP

// A slip in the lists above would shift every power after it.
static_assert(kPow10[kMinPow] == 1e-299 && kPow10[-1] == 0.1 && kPow10[0] == 1 &&
              kPow10[22] == 1e22 && kPow10[kMaxPow] == 1e299);
static_assert(kLongPow10[kMinPow] == 1e-299L && kLongPow10[-1] == 0.1L &&
              kLongPow10[27] == 1e27L && kLongPow10[kMaxPow] == 1e299L);

constexpr std::array<std::uint64_t, 19> kIntPow10 = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL};

// A magnitude rounded to `precision` significant digits: digits holds exactly
// `precision` digits and the value is 0.d1d2... times 10^exponent.
struct Rounded {
  std::uint64_t digits;
  int exponent;
};

// Exact rounding: the 18-digit expansion from to_chars, then halves away
// from zero by hand. Used where the fast path cannot decide.
Rounded RoundExact(double magnitude, int precision) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, magnitude,
                                 std::chars_format::scientific, 17).ptr;
  // text is "d.dddddddddddddddddde[+-]x..."
  char digits[18];
  digits[0] = text[0];
  std::memcpy(digits + 1, text + 2, 17);
  int exp10 = 0;
  std::from_chars(text + 20 + (text[20] == '+' ? 1 : 0), end, exp10);
  std::uint64_t n = 0;
  for (int i = 0; i < precision; ++i) n = n * 10 + static_cast<unsigned>(digits[i] - '0');
  int exponent = exp10 + 1;
  if (precision < 18 && digits[precision] >= '5') {
    ++n;
    if (n == kIntPow10[static_cast<std::size_t>(precision)]) {
      n = kIntPow10[static_cast<std::size_t>(precision - 1)];
      ++exponent;
    }
  }
  return {n, exponent};
}

// Fast rounding by one scaling multiplication. The scaled value is within a
// unit in the last place of the true one, so the result is certain unless
// the fraction lies near one half; then the exact path decides.
bool RoundFast(double magnitude, int precision, Rounded& result) {
  // The bounds keep every power used inside the tables. Up to 13 digits,
  // scaled < 2^44 keeps 9 bits of fraction, finer than the margin below;
  // longer digit runs are rare and go to the exact path.
  if (precision > 13 || !(magnitude >= 1e-280 && magnitude < 1e280)) return false;
  const int binaryExponent =
      static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
  // floor(binaryExponent * log10(2)) + 1: 10^(e-1) <= 2^binaryExponent <= magnitude,
  // so the decimal exponent is e or e + 1. Both scalings are computed and the
  // first one's size picks, so that the multiplication need not wait for a
  // comparison of the magnitude with a power. Near a power of ten the pick
  // may be the neighbour; the rounding below lands on the same digits
  // either way.
  int exponent = ((binaryExponent * 78913) >> 18) + 1;
  const double upper = kPow10[precision];
  const double scaledLow = magnitude * kPow10[precision - exponent];
  const double scaledHigh = magnitude * kPow10[precision - exponent - 1];
  const bool high = scaledLow >= upper;
  exponent += static_cast<int>(high);
  const double scaled = high ? scaledHigh : scaledLow;
  // Halves rounded up. The sum may round where it crosses a power of two,
  // which moves it onto the next integer only from a fraction just below one
  // half: within the margin below, where the slow path decides.
  auto n = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled + 0.5));
  // scaled < 10^13, so signed conversions, which are single instructions.
  const auto whole = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);  // exact
  // The rounded power and the rounded product are each within half a unit
  // in the last place, so scaled is within 2^-52 * scaled (2.2e-16) of the
  // true value. The reference rounds the 18-digit expansion, which moves the
  // line by at most half a unit of its 18th digit: 5e-18 * scaled. The
  // margin is twice their sum. (With no margin, ties at precisions 11 to 13
  // come out wrong.)
  const double margin = scaled * 4.5e-16;
  if (std::fabs(fraction - 0.5) <= margin) [[unlikely]] {
    // Ties such as 0.125 and values just beside them land here. A longer
    // mantissa usually decides. The 18-digit expansion rounds up from half a
    // unit of its last digit below one half, so that is where the line is.
    const long double longScaled = magnitude * kLongPow10[precision - exponent];
    const auto longWhole = static_cast<std::int64_t>(longScaled);
    const long double longFraction = longScaled - static_cast<long double>(longWhole);
    const long double line = 0.5L - 0.5e-18L * static_cast<long double>(upper);
    // As above with 64-bit mantissas: longScaled is within 2^-63 * longScaled
    // of the true value; the margin is twice that. (With none, some ties at
    // precisions 5 to 13 come out wrong.)
    const long double longMargin = longScaled * 2 * std::numeric_limits<long double>::epsilon();
    if (std::fabs(longFraction - line) <= longMargin) return false;
    n = static_cast<std::uint64_t>(longWhole + static_cast<std::int64_t>(longFraction > line));
  }
  if (n >= kIntPow10[static_cast<std::size_t>(precision)]) [[unlikely]] {  // 9.96 -> 10
    n /= 10;
    ++exponent;
  }
  result = {n, exponent};
  return true;
}

__extension__ using Uint128 = unsigned __int128;

// 10^k for k in [kMinPow, kMaxPow] as a 128-bit mantissa (top bit set) and a
// binary exponent: 10^k = (high:low) x 2^exponent, the mantissa rounded down.
struct WidePow10 {
  std::uint64_t high;
  std::uint64_t low;
  int exponent;
};

// Built at compile time from 1 by multiplications and divisions by 10 in 192
// bits, each rounded down: after 299 steps the error is below 2^-182 of the
// value, and the 128 bits kept are within 2 units of the last of them.
constexpr std::array<WidePow10, kMaxPow - kMinPow + 1> kWidePow10 = [] {
  std::array<WidePow10, kMaxPow - kMinPow + 1> table{};
  struct Wide {
    std::uint64_t limbs[3];  // most significant first; the top bit set
    int exponent;            // of the lowest limb's unit
  };
  auto keep = [](const Wide& w) { return WidePow10{w.limbs[0], w.limbs[1], w.exponent + 64}; };
  const Wide one{{1ULL << 63, 0, 0}, -191};
  table[static_cast<std::size_t>(-kMinPow)] = keep(one);
  Wide w = one;
  for (int k = 1; k <= kMaxPow; ++k) {
    std::uint64_t carry = 0;
    for (int i = 2; i >= 0; --i) {
      const Uint128 t = static_cast<Uint128>(w.limbs[i]) * 10 + carry;
      w.limbs[i] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    const auto shift = static_cast<int>(std::bit_width(carry));  // 1 to 4
    for (int i = 2; i > 0; --i) w.limbs[i] = w.limbs[i] >> shift | w.limbs[i - 1] << (64 - shift);
    w.limbs[0] = w.limbs[0] >> shift | carry << (64 - shift);
    w.exponent += shift;
    table[static_cast<std::size_t>(k - kMinPow)] = keep(w);
  }
  w = one;
  for (int k = -1; k >= kMinPow; --k) {
    // Four limbs of quotient from three of dividend and a zero one.
    std::uint64_t quotient[4];
    std::uint64_t remainder = 0;
    for (int i = 0; i < 4; ++i) {
      const Uint128 t = static_cast<Uint128>(remainder) << 64 | (i < 3 ? w.limbs[i] : 0);
      quotient[i] = static_cast<std::uint64_t>(t / 10);
      remainder = static_cast<std::uint64_t>(t % 10);
    }
    const int shift = std::countl_zero(quotient[0]);  // 3 or 4
    for (int i = 0; i < 3; ++i) w.limbs[i] = quotient[i] << shift | quotient[i + 1] >> (64 - shift);
    w.exponent -= shift;
    table[static_cast<std::size_t>(k - kMinPow)] = keep(w);
  }
  return table;
}();

// A slip in the construction would show at the exact powers and beyond.
static_assert(kWidePow10[0 - kMinPow].high == 1ULL << 63 && kWidePow10[0 - kMinPow].exponent == -127);
static_assert(kWidePow10[1 - kMinPow].high == 10ULL << 60 && kWidePow10[1 - kMinPow].exponent == -124);
static_assert(kWidePow10[19 - kMinPow].high == 10000000000000000000ULL && kWidePow10[19 - kMinPow].low == 0);
// 10^-1 = 0xCCCC...CCCC x 2^-131, rounded down.
static_assert(kWidePow10[-1 - kMinPow].high == 0xCCCCCCCCCCCCCCCCULL &&
              kWidePow10[-1 - kMinPow].low >= 0xCCCCCCCCCCCCCCCAULL && kWidePow10[-1 - kMinPow].exponent == -131);

// Rounding for 14 to 17 digits, where doubles are too short: the magnitude
// times the power of ten in 192 bits gives the digits and 64 bits of the
// fraction after them, within 2^-60 of the truth. The 18-digit expansion is
// what gets rounded, so the fraction rounds up from 0.5 - 5 x 10^(p - 19)
// for p digits; within a margin of that line the exact path decides.
bool RoundWide(double magnitude, int precision, Rounded& result) {
  if (!(magnitude >= 1e-280 && magnitude < 1e280)) return false;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((1ULL << 52) - 1)) | 1ULL << 52;
  const int binaryExponent = biased - 1023;
  // As in RoundFast the decimal exponent is e or e + 1. The double nearest
  // the power picks one, wrongly only within a rounding of the power, where
  // the count of whole digits below shows it and the other is taken.
  int exponent = ((binaryExponent * 78913) >> 18) + 1;
  exponent += static_cast<int>(magnitude >= kPow10[exponent]);
  // The fraction's lines, 0.5 - 5 x 10^(p - 19) in 64-bit fixed point.
  static constexpr std::uint64_t kLines[] = {0x7FFCB923A29C779AULL, 0x7FDF3B645A1CAC08ULL,
                                             0x7EB851EB851EB852ULL, 0x7333333333333333ULL};
  const std::uint64_t line = kLines[precision - 14];
  for (int attempt = 0; attempt < 2; ++attempt) {
    const WidePow10& power = kWidePow10[static_cast<std::size_t>(precision - exponent - kMinPow)];
    const Uint128 low = static_cast<Uint128>(mantissa) * power.low;
    const Uint128 high = static_cast<Uint128>(mantissa) * power.high + static_cast<std::uint64_t>(low >> 64);
    // product = high:low64, value = product x 2^(binaryExponent - 52 + power.exponent)
    const int shift = 52 - binaryExponent - power.exponent - 64;  // of `high`: 58 to 74
    const auto whole = static_cast<std::uint64_t>(high >> shift);
    const auto fraction = static_cast<std::uint64_t>(
        shift < 64 ? high << (64 - shift) | static_cast<std::uint64_t>(low) >> shift : high >> (shift - 64));
    if (whole < kIntPow10[static_cast<std::size_t>(precision - 1)]) {
      --exponent;
      continue;
    }
    if (whole >= kIntPow10[static_cast<std::size_t>(precision)]) {
      ++exponent;
      continue;
    }
    constexpr std::uint64_t kMargin = 1ULL << 14;  // 2^-50
    if (fraction - line + kMargin <= 2 * kMargin) return false;  // too near the line
    std::uint64_t n = whole + static_cast<std::uint64_t>(fraction > line);
    if (n == kIntPow10[static_cast<std::size_t>(precision)]) {
      n = kIntPow10[static_cast<std::size_t>(precision - 1)];
      ++exponent;
    }
    result = {n, exponent};
    return true;
  }
  return false;
}

// Digit values of 0 to 99 in two bytes, the tens in the lower one: 200 bytes.
constexpr std::array<std::uint16_t, 100> kDigitPairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (int i = 0; i < 100; ++i) pairs[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i / 10 | i % 10 << 8);
  return pairs;
}();

// The 8 decimal digits of n < 10^8, leading zeros included, as byte values
// 0 to 9 in one word, the first digit in the lowest byte. No division: the
// digits are split in halves, pairs and singles in all lanes at once, each
// split a multiplication by a fixed-point reciprocal (exact for the lane's
// range: x / 100 as x * 10486 >> 20 below 10^4, x / 10 as x * 103 >> 10
// below 100).
std::uint64_t EightDigitValues(std::uint32_t n) {
  std::uint64_t x = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
  x = hundreds | ((x - 100 * hundreds) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000FULL;
  return tens | ((x - 10 * tens) << 8);
}

// The decimal digits of n, which has exactly `precision` digits (at most 8),
// as byte values 0 to 9 in one word, the first digit in the lowest byte and
// zero bytes after the last. Up to 4 digits come from the pair table, more
// from EightDigitValues, which beats four table look-ups.
std::uint64_t DigitValues(std::uint32_t n, int precision) {
  if (precision <= 2) return kDigitPairs[n * (precision == 1 ? 10 : 1)];
  if (precision <= 4) {
    n *= precision == 3 ? 10 : 1;
    return kDigitPairs[n / 100] | static_cast<std::uint64_t>(kDigitPairs[n % 100]) << 16;
  }
  static constexpr std::uint32_t kToEightDigits[] = {0, 0, 0, 0, 0, 1000, 100, 10, 1};
  return EightDigitValues(n * kToEightDigits[precision]);  // trailing zeros to 8 digits
}

// The exponent of the scientific form: "E", a minus for negative powers,
// then 1 to 3 digits. Branches: in real data the power's length rarely changes.
char* WriteExponent(char* p, int power) {
  *p++ = 'E';
  *p = '-';
  p += static_cast<int>(power < 0);
  const auto a = static_cast<std::uint32_t>(power < 0 ? -power : power);  // below 400
  if (a < 10) {
    *p = static_cast<char>('0' + a);
    return p + 1;
  }
  if (a < 100) {
    const std::uint16_t pair = kDigitPairs[a] | 0x3030;
    std::memcpy(p, &pair, 2);
    return p + 2;
  }
  *p = static_cast<char>('0' + a / 100);
  const std::uint16_t pair = kDigitPairs[a % 100] | 0x3030;
  std::memcpy(p + 1, &pair, 2);
  return p + 3;
}

// Lays out up to 8 digits (DigitValues) of the value 0.d1d2... x 10^e at p in
// fixed or scientific notation and returns the end. Digits are written
// with whole 8-byte stores; bytes after the end are scratch. Without
// leadingZero a fraction is written ".05" instead of "0.05".
char* LayoutShortDigits(char* p, std::uint64_t values, int e, char separator, int precision,
                        bool leadingZero) {
  static_assert(std::endian::native == std::endian::little, "digits are stored lowest byte first");
  const int count = (71 - std::countl_zero(values)) / 8;  // values is not 0
  const std::uint64_t bytes = values | 0x3030303030303030ULL;  // zero bytes become '0'
  if (e > precision || e < -3) {  // d.ddE-x
    *p = static_cast<char>(bytes);
    p[1] = separator;
    const std::uint64_t rest = bytes >> 8;
    std::memcpy(p + 2, &rest, 8);
    return WriteExponent(p + (count > 1 ? count + 1 : 1), e - 1);
  }
  if (e <= 0) {  // 0.00dd
    *p = '0';
    p += static_cast<int>(leadingZero);
    *p++ = separator;
    std::memcpy(p, "0000", 4);
    p += -e;
    std::memcpy(p, &bytes, 8);
    return p + count;
  }
  // dd.dd, or dd00 when no digit follows the separator: past the last digit
  // the bytes are already '0'.
  std::memcpy(p, &bytes, 8);
  p[e] = separator;
  const std::uint64_t rest = (bytes >> (8 * e - 8)) >> 8;  // e may be 8
  std::memcpy(p + e + 1, &rest, 8);
  return p + (count > e ? count + 1 : e);
}

// Longer digit runs (precision above 8) are laid out from a buffer: n,
// which has exactly `precision` digits, widened to 17 digits, as its first
// digit and two runs of 8 from EightDigitValues. Copies are of fixed sizes;
// past the digits the buffer holds '0's, which are also the text's trailing
// zeros in dd00 forms.
char* LayoutLongDigits(char* p, std::uint64_t n, int e, char separator, int precision,
                       bool leadingZero) {
  n *= kIntPow10[static_cast<std::size_t>(17 - precision)];
  const std::uint64_t first = n / kIntPow10[16];
  const std::uint64_t rest = n - first * kIntPow10[16];
  const std::uint64_t high = EightDigitValues(static_cast<std::uint32_t>(rest / 100000000));
  const std::uint64_t low = EightDigitValues(static_cast<std::uint32_t>(rest % 100000000));
  // Digits up to the last that is not zero.
  const int count = low != 0    ? 9 + (71 - std::countl_zero(low)) / 8
                    : high != 0 ? 1 + (71 - std::countl_zero(high)) / 8
                                : 1;
  char digits[48];
  std::memset(digits + 16, '0', 32);
  digits[0] = static_cast<char>('0' + first);
  const std::uint64_t highText = high | 0x3030303030303030ULL, lowText = low | 0x3030303030303030ULL;
  std::memcpy(digits + 1, &highText, 8);
  std::memcpy(digits + 9, &lowText, 8);
  if (e > precision || e < -3) {  // d.dddE-x
    *p = digits[0];
    p[1] = separator;
    std::memcpy(p + 2, digits + 1, 16);
    return WriteExponent(p + (count > 1 ? count + 1 : 1), e - 1);
  }
  if (e <= 0) {  // 0.000ddd
    *p = '0';
    p += static_cast<int>(leadingZero);
    *p++ = separator;
    std::memcpy(p, "0000", 4);
    p += -e;
    std::memcpy(p, digits, 24);
    return p + count;
  }
  // ddd.ddd, or ddd00 when no digit follows the separator.
  std::memcpy(p, digits, 24);
  p[e] = separator;
  std::memcpy(p + e + 1, digits + e, 24);
  return p + (count > e ? count + 1 : e);
}

// The fewest significant digits that a reader storing floats (as VRML, X3D
// and glTF readers do) reads back as the same float; sets `precision` to
// their count. A magnitude beyond float range keeps nine digits of the double.
Rounded RoundToShortestFloat(double magnitude, int& precision) {
  const auto single = static_cast<float>(magnitude);
  if (!std::isfinite(single) || single == 0) {
    precision = single == 0 ? 1 : 9;
    return single == 0 ? Rounded{0, 1} : RoundExact(magnitude, precision);
  }
  char text[32];
  const char* const end = std::to_chars(text, text + sizeof text, single, std::chars_format::scientific).ptr;
  // "d.ddde+XX" or "de+XX"
  std::uint64_t digits = 0;
  int count = 0;
  const char* p = text;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') continue;
    digits = digits * 10 + static_cast<unsigned>(*p - '0');
    ++count;
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
  precision = count;
  return Rounded{digits, exponent + 1};
}

// The plain form, or the short form when shortForm is set: the short form
// drops the zero of a text that begins with "0." (a literal full stop, so
// under another separator the zero stays; a negative value keeps it).
std::size_t WriteNumber(char* const text, double value, char separator, int precision,
                        bool shortForm) {
  const double magnitude = std::fabs(value);
  Rounded rounded;
  bool fast;
  if (precision == 0) [[unlikely]] {
    fast = magnitude != 0 && std::isfinite(magnitude);
    if (fast) rounded = RoundToShortestFloat(magnitude, precision);
  } else {
    fast = precision <= 13 ? RoundFast(magnitude, precision, rounded) : RoundWide(magnitude, precision, rounded);
  }
  if (!fast) [[unlikely]] {
    if (value == 0) {
      text[0] = '0';
      return 1;
    }
    if (std::isnan(value)) {
      std::memcpy(text, "NAN", 3);
      return 3;
    }
    if (std::isinf(value)) {
      std::memcpy(text, "-INF", 4);
      return value < 0 ? 4 : (std::memmove(text, text + 1, 3), 3);
    }
    rounded = RoundExact(magnitude, precision);
  }
  char* p = text;
  *p = '-';
  p += static_cast<int>(value < 0);
  const bool leadingZero = !(shortForm && separator == '.' && value > 0);
  if (precision <= 8)
    p = LayoutShortDigits(p, DigitValues(static_cast<std::uint32_t>(rounded.digits), precision),
                          rounded.exponent, separator, precision, leadingZero);
  else
    p = LayoutLongDigits(p, rounded.digits, rounded.exponent, separator, precision, leadingZero);
  return static_cast<std::size_t>(p - text);
}

}  // namespace

// Constants until the dynamic initialisation below, so that a formatter
// called from another file's static initialiser finds sensible settings.
// Clang before 15 cannot run libstdc++'s string constructor at compile time
// (the fuzz build uses clang 14): there the empty string is made before
// main, a zeroed string until then.
#if defined(__clang__) && __clang_major__ < 15
std::string VrmlLineBreak;
#else
constinit std::string VrmlLineBreak;
#endif
constinit char DecimalSeparator = '.';

namespace {
// Then the user's locale decides, as documented.
[[maybe_unused]] const bool kSeparatorFromLocale = (DecimalSeparator = LocaleDecimalSeparator(), true);
}  // namespace

namespace detail {

std::size_t WritePlain(char* const text, double value, char separator, int precision) {
  return WriteNumber(text, value, separator, precision, false);
}

std::size_t WriteShort(char* const text, double value, char separator, int precision) {
  return WriteNumber(text, value, separator, precision, true);
}

std::size_t WriteInt(char* const text, std::int32_t value) {
  char* p = text;
  *p = '-';
  p += static_cast<int>(value < 0);
  std::uint32_t n = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // One or two leading digits, with no branch on which.
  auto putHead = [&p](std::uint32_t head) {
    const int two = static_cast<int>(head >= 10);
    const std::uint16_t pair = static_cast<std::uint16_t>((kDigitPairs[head] | 0x3030) >> (8 - 8 * two));
    std::memcpy(p, &pair, 2);
    p += 1 + two;
  };
  auto putPair = [&p](std::uint32_t pairValue) {
    const std::uint16_t pair = kDigitPairs[pairValue] | 0x3030;
    std::memcpy(p, &pair, 2);
    p += 2;
  };
  // Indexes are mostly below a million. Their digits come from the front:
  // n / 10^k as a 32.32 fixed-point fraction by one multiplication, then a
  // pair of digits from each multiplication of the fraction by 100 (the
  // rounded-up reciprocals are exact for these ranges, checked for every n).
  if (n < 100) {
    putHead(n);
  } else if (n < 10000) {
    const std::uint64_t f = n * std::uint64_t{42949673};  // 2^32 / 10^2, rounded up
    putHead(static_cast<std::uint32_t>(f >> 32));
    putPair(static_cast<std::uint32_t>((static_cast<std::uint32_t>(f) * std::uint64_t{100}) >> 32));
  } else if (n < 1000000) {
    std::uint64_t f = n * std::uint64_t{429497};  // 2^32 / 10^4, rounded up
    putHead(static_cast<std::uint32_t>(f >> 32));
    f = static_cast<std::uint32_t>(f) * std::uint64_t{100};
    putPair(static_cast<std::uint32_t>(f >> 32));
    f = static_cast<std::uint32_t>(f) * std::uint64_t{100};
    putPair(static_cast<std::uint32_t>(f >> 32));
  } else {
    const int length = 7 + static_cast<int>(n >= 10000000) + static_cast<int>(n >= 100000000) +
                       static_cast<int>(n >= 1000000000);
    char* end = p + length;
    p = end;
    while (n >= 100) {
      end -= 2;
      const std::uint16_t pair = kDigitPairs[n % 100] | 0x3030;
      std::memcpy(end, &pair, 2);
      n /= 100;
    }
    if (n >= 10) {
      const std::uint16_t pair = kDigitPairs[n] | 0x3030;
      std::memcpy(end - 2, &pair, 2);
    } else {
      end[-1] = static_cast<char>('0' + n);
    }
  }
  return static_cast<std::size_t>(p - text);
}

}  // namespace detail

std::string FormatPlain(double value, int precision) {
  char text[detail::kMaxNumberLength];
  return {text, detail::WritePlain(text, value, DecimalSeparator, detail::ClampPrecision(precision))};
}

std::string FloatToVrml(double value, int precision) {
  char text[detail::kMaxNumberLength];
  return {text, detail::WriteShort(text, value, DecimalSeparator, detail::ClampPrecision(precision))};
}

std::string WithCrLf(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      lines += c;
      continue;
    }
    lines += "\r\n";
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return lines;
}

}  // namespace KelVrmlA
