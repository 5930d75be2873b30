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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Lists of reals of 1 to 8 digits and of integers four at a time where the
// processor has AVX2, found when the program runs; the rest of the library
// needs none of it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KELVRML_FOUR_WIDE 1
#include <immintrin.h>
#endif

namespace KelVrmlA {

namespace {

// Whether this processor runs the four-wide lists.
bool HasFourWide() {
#if KELVRML_FOUR_WIDE
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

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
    // Truncated without a cast, which switches the x87 rounding mode and
    // back, stalling everything in flight around it: rounded to nearest,
    // then one down where that went up.
    auto longWhole = static_cast<std::int64_t>(__builtin_llrintl(longScaled));
    longWhole -= static_cast<std::int64_t>(static_cast<long double>(longWhole) > longScaled);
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

// Where the fraction after p digits rounds the 18-digit expansion up:
// 0.5 - 5 x 10^(p - 19), in 64-bit fixed point, within a unit; the paths
// that use it leave a far wider margin around it to the exact rounding.
constexpr std::uint64_t RoundUpLine(int precision) {
  return (1ULL << 63) -
         static_cast<std::uint64_t>((Uint128{5} << 64) / kIntPow10[static_cast<std::size_t>(19 - precision)]);
}
static_assert(RoundUpLine(17) >> 4 == 0x7333333333333333ULL >> 4);  // 0.45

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
  const std::uint64_t line = RoundUpLine(precision);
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
// 0 to 9 in one word, the first digit in the lowest byte. No division: each
// split adds (2^w - 10^j) times the quotient, which leaves the remainder in
// the lower half of a lane and the quotient in the upper half, in all lanes
// at once; the quotients are multiplications by fixed-point reciprocals
// (exact for the lane's range: x / 100 as x * 10486 >> 20 below 10^4, x / 10
// as x * 103 >> 10 below 100). That puts the last digit lowest, so the bytes
// are swapped at the end: one instruction, where building the word in the
// other order takes a shift and an OR at each split.
[[gnu::always_inline]] inline std::uint64_t EightDigitValues(std::uint32_t n) {
  std::uint64_t x = n + ((n * 0xD1B71759ULL) >> 45) * ((1ULL << 32) - 10000);
  x += (((x * 10486) >> 20) & 0x0000007F0000007FULL) * ((1 << 16) - 100);
  x += (((x * 103) >> 10) & 0x000F000F000F000FULL) * ((1 << 8) - 10);
  return __builtin_bswap64(x);
}

#if defined(__SSE2__)
// The 8 digit bytes ('0' to '9', leading zeros included, the first digit in
// the lowest byte) of two numbers below 10^8 at once, in SSE2's 16-bit lanes:
// halves, pairs and singles, each split a multiplication by a fixed-point
// reciprocal that is exact for the lane's range.
[[gnu::always_inline]] inline __m128i TwoEightDigitTexts(std::uint32_t a, std::uint32_t b) {
  // The compiler would turn the multiplications by 100 and 10 into runs of
  // shifts and additions, longer than the one instruction each; read
  // through a pointer it cannot see into, they stay multiplications.
  alignas(16) static constexpr std::uint16_t kFactors[16] = {100, 100, 100, 100, 100, 100, 100, 100,
                                                             10,  10,  10,  10,  10,  10,  10,  10};
  const std::uint16_t* factors = kFactors;
  __asm__("" : "+r"(factors));
  const __m128i hundred = _mm_load_si128(reinterpret_cast<const __m128i*>(factors));
  const __m128i ten = _mm_load_si128(reinterpret_cast<const __m128i*>(factors + 8));
  const __m128i v = _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
  const __m128i high = _mm_srli_epi64(_mm_mul_epu32(v, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);
  const __m128i low = _mm_sub_epi32(v, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
  const __m128i fours = _mm_or_si128(high, _mm_slli_epi64(low, 32));  // x / 10^4, x % 10^4
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi16(5243)), 3);
  const __m128i pairs =
      _mm_or_si128(hundreds, _mm_slli_epi32(_mm_sub_epi16(fours, _mm_mullo_epi16(hundreds, hundred)), 16));
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, ten));
  return _mm_or_si128(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
}
#endif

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
bool ShortestFloatFast(float single, Rounded& rounded, int& precision);

Rounded RoundToShortestFloat(double magnitude, int& precision) {
  const auto single = static_cast<float>(magnitude);
  if (!std::isfinite(single) || single == 0) {
    precision = single == 0 ? 1 : 9;
    return single == 0 ? Rounded{0, 1} : RoundExact(magnitude, precision);
  }
  Rounded fast;
  if (ShortestFloatFast(single, fast, precision)) return fast;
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
  // Kept for the precisions above 8 and the float-exact one; RealForm
  // writes 1 to 8 digits itself.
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


// ---- Reals of 1 to 8 digits and integers, the numbers of large lists ----

// The fast path's range of the biased binary exponent, 1.5e-280 <= magnitude
// < 2^930: every power the tables hold stays in reach. Zero, subnormals,
// infinities and NaN fall outside it too.
constexpr unsigned kFastLow = 1023 - 930;
constexpr unsigned kFastHigh = 1023 + 929;

// "E", a minus for negative powers and the power's digits, for the powers
// kMinPower..kMaxPower; the text's length in the top byte.
constexpr int kMinPower = -340;
constexpr int kMaxPower = 340;
constexpr std::array<std::uint64_t, kMaxPower - kMinPower + 1> kExponentTexts = [] {
  std::array<std::uint64_t, kMaxPower - kMinPower + 1> texts{};
  for (int power = kMinPower; power <= kMaxPower; ++power) {
    char text[8] = {'E'};
    int length = 1;
    if (power < 0) text[length++] = '-';
    const int a = power < 0 ? -power : power;
    if (a >= 100) text[length++] = static_cast<char>('0' + a / 100);
    if (a >= 10) text[length++] = static_cast<char>('0' + a / 10 % 10);
    text[length++] = static_cast<char>('0' + a % 10);
    std::uint64_t word = static_cast<std::uint64_t>(length) << 56;
    for (int i = 0; i < length; ++i) word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    texts[static_cast<std::size_t>(power - kMinPower)] = word;
  }
  return texts;
}();

inline void Store8(char* at, std::uint64_t word) { std::memcpy(at, &word, 8); }

// The exponent of d.ddd x 10^power at p, from kExponentTexts; its end.
inline char* PutExponentText(char* p, int power) {
  const std::uint64_t text = kExponentTexts[static_cast<std::size_t>(power - kMinPower)];
  Store8(p, text);
  return p + (text >> 56);
}

constexpr std::uint64_t kZeroChars = 0x3030303030303030ULL;

// Digits of n, which has exactly `precision` digits (1 to 8), as byte values
// 0 to 9, the first in the lowest byte, zero bytes after the last; laid out
// from kDigits (2, 4 or 8) digits, n widened to them by form.toDigits.
template <int kDigits>
[[gnu::always_inline]] inline std::uint64_t ShortDigitValues(std::uint64_t n, const detail::RealForm& form) {
  if constexpr (kDigits == 2) {
    return kDigitPairs[n * form.toDigits];
  } else if constexpr (kDigits == 4) {
    const auto four = static_cast<std::uint32_t>(n * form.toDigits);
    // four / 100 by a multiplication that is exact below 10^4.
    const std::uint32_t high = (four * 5243) >> 19;
    return kDigitPairs[high] | static_cast<std::uint64_t>(kDigitPairs[four - 100 * high]) << 16;
  } else {
    return EightDigitValues(static_cast<std::uint32_t>(n * form.toDigits));
  }
}

// The number of digits up to the last one that is not zero in a word of
// digit values (ShortDigitValues), from the binary exponent of the word as
// a double: the highest bit of digit i is one of bits 8i to 8i + 3, and the
// zero upper half of every byte keeps the conversion from rounding up to
// the next power of two. BSR is slow on some processors, and LZCNT is not in
// the base instruction set.
[[gnu::always_inline]] inline int SignificantDigits(std::uint64_t values) {
  const auto asDouble = static_cast<double>(static_cast<std::int64_t>(values));
  return (static_cast<int>(std::bit_cast<std::uint64_t>(asDouble) >> 52) - 1015) >> 3;
}

// The digits and exponent of a value 0.d1d2... x 10^e, laid out in fixed or
// scientific notation at p, which the sign has been written in front of.
// `lead` is 1 where the short form drops the zero of "0.", else 2. Whole
// words are stored; bytes after the end are scratch.
// The fixed notation of LayoutDigits (-3 <= e <= precision).
[[gnu::always_inline]] inline char* LayoutFixed(char* p, std::uint64_t chars, int count, int e, int lead,
                                                const detail::RealForm& form) {
  // Below 1: "0." or ".", as many zeros as -e, then the digits. From 1:
  // the first e digits, then the separator and the rest, or the digits and
  // zeros up to e. Two stores either way, after a branch: measured, it
  // beats choosing both stores and the length with masks, even where the
  // side changes at random.
  if (e <= 0) {
    Store8(p, form.starts[lead - 1]);
    p += lead - e;
    Store8(p, chars);
    return p + count;
  }
  Store8(p, chars);
  Store8(p + e, form.separatorByte | ((chars >> (8 * e - 8)) >> 8) << 8);
  return p + (count > e ? count + 1 : e);
}

[[gnu::always_inline]] inline char* LayoutDigits(char* p, std::uint64_t values, int e, int lead,
                                                 const detail::RealForm& form, int precision) {
  const int count = SignificantDigits(values);  // values is not 0
  const std::uint64_t chars = values | kZeroChars;
  if (static_cast<unsigned>(e + 3) > static_cast<unsigned>(precision + 3)) [[unlikely]] {  // d.dddE-x
    p[0] = static_cast<char>(chars);
    p[1] = form.separator;
    Store8(p + 2, chars >> 8);
    return PutExponentText(p + (count > 1 ? count + 1 : 1), e - 1);
  }
  return LayoutFixed(p, chars, count, e, lead, form);
}

// The decimal exponent e of 2^(biased - 1023), 10^(e-1) <= 2^b < 10^e, as
// the fast path's first guess: a magnitude with that binary exponent has e
// or e + 1 digits before the point.
constexpr std::array<std::int16_t, 2048> kExponentGuesses = [] {
  std::array<std::int16_t, 2048> guesses{};
  for (int biased = 0; biased < 2048; ++biased)
    guesses[static_cast<std::size_t>(biased)] = static_cast<std::int16_t>(((biased - 1023) * 78913 >> 18) + 1);
  return guesses;
}();

// kPow10 indexed by the power itself.
constexpr const double* kPowers = kPow10.values.data() - kMinPow;


// 2^64 / 10^k rounded up: the high half of n times it is n / 10^k for every
// n below 2^32.
constexpr std::array<std::uint64_t, 10> kReciprocals = [] {
  std::array<std::uint64_t, 10> r{};
  for (std::size_t k = 1; k < r.size(); ++k) r[k] = static_cast<std::uint64_t>((Uint128{1} << 64) / kIntPow10[k]) + 1;
  return r;
}();

inline std::uint64_t DividePow10(std::uint64_t n, std::size_t k) {
  return static_cast<std::uint64_t>((static_cast<Uint128>(n) * kReciprocals[k]) >> 64);
}

// The shortest digits that read back as `single` (a finite float, not 0;
// its sign is ignored),
// the ones nearest to it among them, as std::to_chars gives them. The
// interval of the values that round to the float is scaled to 9 digits; the
// most trailing digits are dropped that still leave a number inside it.
// Returns false where the double arithmetic cannot decide (an end of the
// interval or a choice between two candidates lies too near an integer),
// and for the rare exponent guess that misses; the exact path decides then.
bool ShortestFloatFast(float single, Rounded& rounded, int& precision) {
  const auto bits = std::bit_cast<std::uint32_t>(single) & 0x7FFFFFFFu;
  const auto biased = static_cast<int>(bits >> 23);
  const std::uint32_t mantissa = bits & 0x7FFFFFu;
  // The float's unit in the last place; the gap below a power of two is
  // half the gap above.
  const double ulp =
      std::bit_cast<double>(static_cast<std::uint64_t>((biased == 0 ? 1 : biased) - 150 + 1023) << 52);
  const double above = ulp / 2;
  const double below = mantissa == 0 && biased > 1 ? ulp / 4 : above;
  const double value = std::bit_cast<float>(bits);  // the magnitude
  const auto doubleBiased = static_cast<std::size_t>(std::bit_cast<std::uint64_t>(value) >> 52);
  int e = kExponentGuesses[doubleBiased];
  e += static_cast<int>(value >= kPowers[e]);
  const double scale = kPowers[9 - e];
  const double scaled = value * scale;
  if (!(scaled >= 1e8 && scaled < 1e9)) return false;
  const double low = scaled - below * scale;
  const double high = scaled + above * scale;
  // The ends must not lie near an integer: then which integers are inside
  // (and whether an end itself is) is certain.
  constexpr double kMargin = 1e-5;
  auto whole = [](double x) { return static_cast<double>(static_cast<std::int64_t>(x)); };  // x > 0
  const double lowFraction = low - whole(low);
  const double highFraction = high - whole(high);
  if (lowFraction < kMargin || lowFraction > 1 - kMargin || highFraction < kMargin || highFraction > 1 - kMargin)
    return false;
  const auto first = static_cast<std::uint64_t>(low) + 1;  // the integers inside: first to last
  const auto last = static_cast<std::uint64_t>(high);
  // Candidates below 10^8 would have a digit fewer than counted.
  if (first > last || first < 100000000) return false;
  // The most digits dropped that leave a multiple of 10^k inside.
  std::size_t k = 0;
  while (k < 8 && DividePow10(last, k + 1) * kIntPow10[k + 1] >= first) ++k;
  // Of the multiples of 10^k inside, the nearest to the value.
  const double step = static_cast<double>(kIntPow10[k]);
  const double steps = scaled / step;
  const double fraction = steps - whole(steps);
  if (std::fabs(fraction - 0.5) < kMargin) return false;
  std::uint64_t n = static_cast<std::uint64_t>(steps) + static_cast<std::uint64_t>(fraction > 0.5);
  if (n * kIntPow10[k] < first) ++n;
  if (n * kIntPow10[k] > last) --n;
  if (n * kIntPow10[k] < first) return false;
  precision = 9 - static_cast<int>(k);
  if (n == kIntPow10[static_cast<std::size_t>(precision)]) {  // rounded up to 10^e: "1"
    n = 1;
    precision = 1;
    ++e;
  }
  // No other choice ends in a zero: a multiple of 10^(k+1) inside would
  // have let one more digit go.
  rounded = {n, e};
  return true;
}

// A magnitude near a tie, and everything outside the fast range, rounded by
// the careful paths.
[[gnu::noinline]] Rounded RoundCarefully(double magnitude, int precision) {
  Rounded rounded;
  const bool fast = precision <= 13 ? RoundFast(magnitude, precision, rounded) : RoundWide(magnitude, precision, rounded);
  if (!fast) rounded = RoundExact(magnitude, precision);
  return rounded;
}

bool ShortestFloatFast(float single, Rounded& rounded, int& precision);

[[gnu::noinline]] char* WriteSpecial(char* p, double value, const detail::RealForm& form, bool shortForm) {
  // The float-exact precision: the shortest digits of the float, laid out
  // as the fixed precisions are, with their count as the precision.
  Rounded rounded;
  int count;
  const auto single = static_cast<float>(value);
  if (form.precision == 0 && std::isfinite(single) && single != 0 &&
      ShortestFloatFast(single, rounded, count)) {
    const bool negative = value < 0;
    *p = '-';
    p += static_cast<int>(negative);
    const int lead = shortForm ? form.shortLeads[static_cast<int>(negative)] : 2;
    if (count <= 8) {
      const std::uint64_t values =
          EightDigitValues(static_cast<std::uint32_t>(rounded.digits * kIntPow10[static_cast<std::size_t>(8 - count)]));
      return LayoutDigits(p, values, rounded.exponent, lead, form, count);
    }
    return LayoutLongDigits(p, rounded.digits, rounded.exponent, form.separator, count, lead == 2);
  }
  return p + WriteNumber(p, value, form.separator, form.precision, shortForm);
}

// For a float c x 2^q, by its biased exponent and whether the gap below it
// is half the gap above (the float is a power of two): k = floor(log10 of
// the width of its rounding interval), so that at most one multiple of 10
// fits in the interval scaled by 10^-k; that power g in 63 bits, rounded up;
// the shift h of c that puts the product's point at bit 33 of its high
// half; and g times the distances from the value to the ends of the
// interval at that shift, so that the ends' products are the value's minus
// and plus them: two exact 128-bit sums instead of two more products.
struct FloatScale {
  Uint128 below;
  Uint128 above;
  std::uint64_t g;
  std::int32_t k;
  std::int32_t h;
};

constexpr std::array<FloatScale, 512> kFloatScales = [] {
  std::array<FloatScale, 512> scales{};
  for (int biased = 0; biased < 256; ++biased)
    for (int half = 0; half < 2; ++half) {
      // Not at the least exponent, where subnormals continue the spacing.
      const bool asymmetric = half && biased > 1;
      const int q = biased - 150;
      const int k = asymmetric ? (q * 631305 - 261663) >> 21 : (q * 78913) >> 18;
      const WidePow10& power = kWidePow10[static_cast<std::size_t>(-k - kMinPow)];
      const std::uint64_t g = (power.high >> 1) + 1;
      const int h = q + power.exponent + 160;  // the shift of 4c
      const Uint128 quarter = static_cast<Uint128>(g) << h;  // a quarter of the gap above
      scales[static_cast<std::size_t>(2 * biased + half)] = {asymmetric ? quarter : 2 * quarter, 2 * quarter, g, k,
                                                             h + 2};
    }
  return scales;
}();

// The float-exact precision for normal floats: the shortest digits by
// Schubfach's method. The value and the ends of its rounding interval times
// 10^-k, with 33 bits of fraction, decide exactly which candidates lie
// inside: a multiple of 10 (at most one fits), else the nearer of the two
// around the value, ties to even, as std::to_chars chooses. The candidates
// are whole numbers, so comparing them with the ends' fixed-point values
// needs no rounding to odd. Zero, subnormals, infinities and NaN go to
// WriteSpecial.
// In two steps, as the fixed precisions below: the digits, then their layout.
struct FloatDigits {
  std::uint64_t values;  // EightDigitValues of the digits, for the usual kind
  std::uint32_t nine;    // the digits, for the nine-digit kind
  int e;
  int count;
  std::uint32_t negative;
  enum Kind : std::uint8_t { kUsual, kNineDigits, kSpecial } kind;
};

[[gnu::always_inline]] inline FloatDigits ShortestFloatDigits(double value) {
  const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
  const std::uint32_t biased = bits >> 23 & 0xFF;
  if (biased - 1 >= 254) [[unlikely]]
    return {0, 0, 0, 0, 0, FloatDigits::kSpecial};
  const std::uint32_t negative = bits >> 31;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const std::uint32_t c = fraction | 0x800000;
  const FloatScale& scale = kFloatScales[2 * biased + static_cast<std::uint32_t>(fraction == 0)];
  const Uint128 product = static_cast<Uint128>(scale.g) * (std::uint64_t{c} << scale.h);
  const auto x = static_cast<std::uint64_t>(product >> 64);
  const auto low = static_cast<std::uint64_t>((product - scale.below) >> 64);
  const auto high = static_cast<std::uint64_t>((product + scale.above) >> 64);
  // An even float owns the ends of its interval: the candidates inside are
  // those above `below` and at most `above`.
  const std::uint64_t out = c & 1;
  const auto below = static_cast<std::uint32_t>((low + out - 1) >> 33);
  const auto above = static_cast<std::uint32_t>((high - out) >> 33);
  const auto s = static_cast<std::uint32_t>(x >> 33);
  // At most one multiple of 10 fits; if one does, it is the highest one not
  // above the interval's end, and the answer.
  const std::uint32_t a = above / 10;
  const bool shorter = 10 * a > below;
  // Else s or s + 1: the one nearer the value (x rounded at its point, a
  // tie to the even one) where it is inside, else the other, which then is,
  // as one of them always is; that is, the nearer clamped to the interval.
  const auto nearer = static_cast<std::uint32_t>((x + 0xFFFFFFFF + (s & 1)) >> 33);
  const std::uint32_t inside = std::min(std::max(nearer, below + 1), above);
  // m, the answer at the scale of s, has 7 to 9 digits and is widened or
  // narrowed to 8: 10m, m, or a where m has nine and ends in a zero. Nine
  // that do not are left only where no multiple of 10 fits, which is rare.
  // Branches, which the length of neighbouring numbers predicts well;
  // without them the choice costs more.
  const std::uint32_t m = shorter ? 10 * a : inside;
  const bool seven = m < 10000000;
  const bool nine = m >= 100000000;
  std::uint32_t eight = seven ? 10 * m : m;
  if (nine) {
    if (!shorter) [[unlikely]]
      return {0, inside, scale.k + 9, 9, negative, FloatDigits::kNineDigits};
    eight = a;
  }
  const std::uint64_t values = EightDigitValues(eight);
  return {values, 0, scale.k + 8 - static_cast<int>(seven) + static_cast<int>(nine), SignificantDigits(values),
          negative, FloatDigits::kUsual};
}

template <bool kShortForm>
[[gnu::always_inline]] inline char* PutFloatDigits(char* p, double value, const FloatDigits& digits,
                                                   const detail::RealForm& form) {
  if (digits.kind == FloatDigits::kSpecial) [[unlikely]]
    return WriteSpecial(p, value, form, kShortForm);
  *p = '-';
  p += digits.negative;
  const int lead = kShortForm ? form.shortLeads[digits.negative] : 2;
  if (digits.kind == FloatDigits::kNineDigits) [[unlikely]]
    return LayoutLongDigits(p, digits.nine, digits.e, form.separator, 9, lead == 2);
  return LayoutDigits(p, digits.values, digits.e, lead, form, digits.count);
}

template <bool kShortForm>
[[gnu::always_inline]] inline char* WriteShortestFloat(char* p, double value, const detail::RealForm& form) {
  return PutFloatDigits<kShortForm>(p, value, ShortestFloatDigits(value), form);
}

// A real of 1 to 8 significant digits, in two steps so that a list can work
// out several numbers' digits side by side before it stores any: the digits
// (the magnitude scaled by one multiplication, rounded half up unless the
// fraction lies near one half; no division), then their layout (in fixed
// notation without a branch on it).
struct RealDigits {
  // The digits' values, as ShortDigitValues gives them, or for one or two
  // digits the digits widened to two (10 to 99); 0 for a value the fast
  // path leaves to WriteSpecial.
  std::uint64_t values;
  int e;
  unsigned negative;
};

template <int kDigits>
[[gnu::always_inline]] inline RealDigits ShortRealDigits(double value, const detail::RealForm& form) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t magnitudeBits = bits & ~(1ULL << 63);
  const auto biased = static_cast<unsigned>(magnitudeBits >> 52);
  if (biased - form.fastLow > form.fastSpan) [[unlikely]]
    return {0, 0, 0};
  const double magnitude = std::bit_cast<double>(magnitudeBits);
  // As in RoundFast: e or e + 1, then the power decides. Near a power of ten
  // a wrong pick still rounds to the same digits.
  int e = kExponentGuesses[biased];
  e += static_cast<int>(magnitude >= kPowers[e]);
  const double scaled = magnitude * form.scales[-e];
  // scaled < 10^8, so the sum and the fraction are exact.
  const double up = scaled + 0.5;
  const auto whole = static_cast<std::int64_t>(up);
  const double fraction = up - static_cast<double>(whole);
  std::uint64_t n = static_cast<std::uint64_t>(whole);
  if (std::fabs(fraction - 0.5) >= form.nearHalf) [[unlikely]] {
    const Rounded rounded = RoundCarefully(magnitude, form.precision);
    n = rounded.digits;
    e = rounded.exponent;
  } else if (n >= form.upper) [[unlikely]] {  // 9.96 -> 10
    n = form.lower;
    ++e;
  }
  if constexpr (kDigits == 2)
    return {n * form.toDigits, e, static_cast<unsigned>(bits >> 63)};
  else
    return {ShortDigitValues<kDigits>(n, form), e, static_cast<unsigned>(bits >> 63)};
}

// The short texts of one or two significant digits, 10^-6 <= |v| < 10^9,
// sign included, by the digits widened to two (10 to 99), the exponent e
// (-5 to 9) and the row: 0 for a positive value whose zero of "0." is
// dropped, 1 for one where it stays (another separator), 2 for a negative
// value. One load where laying them out takes a dozen steps and a branch on
// the notation. Made once for each precision and usual separator, on first
// use.
class TwoDigitTexts {
 public:
  static constexpr int kLeastE = -5;
  static constexpr int kGreatestE = 9;
  static constexpr int kRowStride = (kGreatestE - kLeastE + 1) * 90;

  static const TwoDigitTexts* For(char separator, int precision) {
    if (precision == 1) {
      if (separator == '.') return Made<'.', 1>();
      if (separator == ',') return Made<',', 1>();
    } else {
      if (separator == '.') return Made<'.', 2>();
      if (separator == ',') return Made<',', 2>();
    }
    return nullptr;
  }

  // The row of a value with the sign bit `negative` under `form`.
  static int Row(unsigned negative, const detail::RealForm& form) { return negative ? 2 : form.shortLeads[0] - 1; }

  // The text with one more than its length in the top byte, or 0 for the
  // few that are too long for that ("-0.00012"); e from kLeastE to
  // kGreatestE. Words()[row * kRowStride + (e - kLeastE) * 90 + n - 10] is
  // the same.
  [[gnu::always_inline]] std::uint64_t Text(int row, int e, std::uint64_t twoDigits) const {
    return texts_[row][e - kLeastE][twoDigits - 10];
  }
  const std::uint64_t* Words() const { return &texts_[0][0][0]; }

 private:
  template <char kSeparator, int kPrecision>
  static const TwoDigitTexts* Made() {
    static const TwoDigitTexts texts(kSeparator, kPrecision);
    return &texts;
  }

  TwoDigitTexts(char separator, int precision) {
    const detail::RealForm form(precision, separator);
    for (int row = 0; row < 3; ++row)
      for (int e = kLeastE; e <= kGreatestE; ++e)
        for (std::uint64_t n = 10; n < 100; ++n) {
          char laidOut[24] = {'-'};
          const int sign = row == 2 ? 1 : 0;
          const char* end = LayoutDigits(laidOut + sign, kDigitPairs[n], e, row == 0 ? 1 : 2, form, precision);
          const auto length = static_cast<std::uint64_t>(end - laidOut);
          std::uint64_t word = 0;
          if (length < 8) {
            word = (length + 1) << 56;
            std::memcpy(&word, laidOut, length);
          }
          texts_[row][e - kLeastE][n - 10] = word;
        }
  }

  std::uint64_t texts_[3][kGreatestE - kLeastE + 1][90];
};

// The layout of RealDigits; for one or two digits in the short form from
// TwoDigitTexts where `texts` is given and holds the value's text.
template <bool kShortForm, int kDigits>
[[gnu::always_inline]] inline char* PutRealDigits(char* p, double value, const RealDigits& digits,
                                                  const detail::RealForm& form, const TwoDigitTexts* texts = nullptr) {
  if (digits.values == 0) [[unlikely]]
    return WriteSpecial(p, value, form, kShortForm);
  if constexpr (kDigits == 2 && kShortForm) {
    if (texts != nullptr && static_cast<unsigned>(digits.e - TwoDigitTexts::kLeastE) <=
                                static_cast<unsigned>(TwoDigitTexts::kGreatestE - TwoDigitTexts::kLeastE)) {
      const std::uint64_t word = texts->Text(TwoDigitTexts::Row(digits.negative, form), digits.e, digits.values);
      if (word != 0) [[likely]] {
        Store8(p, word);  // the length byte lands past the text, in scratch
        return p + (word >> 56) - 1;
      }
    }
  }
  *p = '-';
  p += digits.negative;
  const int lead = kShortForm ? form.shortLeads[digits.negative] : 2;
  if constexpr (kDigits == 2)
    return LayoutDigits(p, kDigitPairs[digits.values], digits.e, lead, form, form.precision);
  else
    return LayoutDigits(p, digits.values, digits.e, lead, form, form.precision);
}

// A real of 9 to 17 significant digits, in the same two steps: the
// magnitude times the power of ten in 128 bits, as RoundWide does it, then
// the digits widened to 17 and turned into text in registers, laid out
// without a buffer.
struct LongDigits {
  std::uint64_t high;  // digits 2 to 9 as text
  std::uint64_t low;   // digits 10 to 17 as text
  int e;
  int count;           // digits up to the last that is not zero
  std::uint32_t first;  // the first digit as text; 0 for a value left to WriteSpecial
  unsigned negative;
};

[[gnu::always_inline]] inline LongDigits LongRealDigits(double value, const detail::RealForm& form) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t magnitudeBits = bits & ~(1ULL << 63);
  const auto biased = static_cast<unsigned>(magnitudeBits >> 52);
  if (biased - form.fastLow > form.fastSpan) [[unlikely]]
    return {0, 0, 0, 0, 0, 0};
  const double magnitude = std::bit_cast<double>(magnitudeBits);
  int e = kExponentGuesses[biased];
  e += static_cast<int>(magnitude >= kPowers[e]);
  const WidePow10& power = kWidePow10[static_cast<std::size_t>(form.precision - e - kMinPow)];
  const std::uint64_t mantissa = (magnitudeBits << 11) | 1ULL << 63;
  const Uint128 lowProduct = static_cast<Uint128>(mantissa) * power.low;
  const Uint128 product = static_cast<Uint128>(mantissa) * power.high + static_cast<std::uint64_t>(lowProduct >> 64);
  // The point lies 69 to 101 bits up in the product's top 128 bits (more for
  // fewer digits; 3 or 4 either way where the guess of e missed), so in its
  // upper word: the whole part and 64 bits of fraction are single shifts.
  const auto top = static_cast<std::uint64_t>(product >> 64);
  const unsigned point = static_cast<unsigned>(1022 - static_cast<int>(biased) - power.exponent - 64);
  const std::uint64_t whole = top >> point;
  const std::uint64_t fraction = top << (64 - point) | static_cast<std::uint64_t>(product) >> point;
  std::uint64_t n = whole + static_cast<std::uint64_t>(fraction > form.halfLine);
  // A guess of e that missed shows in the count of whole digits; a fraction
  // near the line, where the 18-digit expansion would round up, needs the
  // careful paths.
  constexpr std::uint64_t kMargin = 1ULL << 14;  // 2^-50
  if (whole - form.lower >= form.upper - form.lower || fraction - form.halfLine + kMargin <= 2 * kMargin)
      [[unlikely]] {
    const Rounded rounded = RoundCarefully(magnitude, form.precision);
    n = rounded.digits;
    e = rounded.exponent;
  } else if (n == form.upper) [[unlikely]] {  // 9.99...96 -> 10
    n = form.lower;
    ++e;
  }
  const std::uint64_t widened = n * form.toDigits;  // 17 digits
  const std::uint64_t first = widened / kIntPow10[16];
  const std::uint64_t rest = widened - first * kIntPow10[16];
  const auto highHalf = static_cast<std::uint32_t>(rest / 100000000);
  const auto lowHalf = static_cast<std::uint32_t>(rest - std::uint64_t{highHalf} * 100000000);
#if defined(__SSE2__)
  const __m128i texts = TwoEightDigitTexts(highHalf, lowHalf);
  const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(texts));
  const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(texts, texts)));
  // One bit for each of the 16 digits that is not zero; the count is one
  // more than the highest.
  const auto nonZero = static_cast<std::uint32_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(texts, _mm_set1_epi8('0')))) & 0xFFFF;
  const int count = 32 - __builtin_clz(2 * nonZero + 1);
#else
  const std::uint64_t highValues = EightDigitValues(highHalf);
  const std::uint64_t lowValues = EightDigitValues(lowHalf);
  const int count = lowValues != 0 ? 9 + SignificantDigits(lowValues) : highValues != 0 ? 1 + SignificantDigits(highValues) : 1;
  const std::uint64_t high = highValues | kZeroChars, low = lowValues | kZeroChars;
#endif
  return {high, low, e, count, static_cast<std::uint32_t>('0' + first), static_cast<unsigned>(bits >> 63)};
}

template <bool kShortForm>
[[gnu::always_inline]] inline char* PutLongDigits(char* p, double value, const LongDigits& digits,
                                                  const detail::RealForm& form) {
  if (digits.first == 0) [[unlikely]]
    return WriteSpecial(p, value, form, kShortForm);
  *p = '-';
  p += digits.negative;
  const int e = digits.e;
  const int count = digits.count;
  if (static_cast<unsigned>(e + 3) > static_cast<unsigned>(form.precision + 3)) [[unlikely]] {  // d.dddE-x
    p[0] = static_cast<char>(digits.first);
    p[1] = form.separator;
    Store8(p + 2, digits.high);
    Store8(p + 10, digits.low);
    return PutExponentText(p + (count > 1 ? count + 1 : 1), e - 1);
  }
  if (e <= 0) {  // 0.000ddd
    const int lead = kShortForm ? form.shortLeads[digits.negative] : 2;
    Store8(p, form.starts[lead - 1]);
    p += lead - e;
    p[0] = static_cast<char>(digits.first);
    Store8(p + 1, digits.high);
    Store8(p + 9, digits.low);
    return p + count;
  }
  // ddd.ddd, or ddd00 when no digit follows the separator: the 16 digits
  // after the first at p + 1, then from p + e the separator and the digits
  // from the (e+1)th on over them, and the last digit, which that leaves
  // out where e is 1, on its own.
  p[0] = static_cast<char>(digits.first);
  Store8(p + 1, digits.high);
  Store8(p + 9, digits.low);
  std::uint64_t restLow, restHigh;  // the digits from the (e+1)th on
  if (e <= 8) [[likely]] {
    const int shift = 8 * e - 8;
    restLow = digits.high >> shift | (digits.low << 1) << (63 - shift);
    restHigh = digits.low >> shift;
  } else {
    restLow = e < 17 ? digits.low >> (8 * e - 72) : 0;
    restHigh = 0;
  }
  Store8(p + e, restLow << 8 | form.separatorByte);
  Store8(p + e + 8, restHigh << 8 | restLow >> 56);
  p[17] = static_cast<char>(digits.low >> 56);
  return p + (count > e ? count + 1 : e);
}

// kDigits 0 is the float-exact precision, 17 those of 9 to 17 digits.
template <bool kShortForm, int kDigits>
[[gnu::always_inline]] inline char* WriteReal(char* p, double value, const detail::RealForm& form) {
  if constexpr (kDigits == 0)
    return WriteShortestFloat<kShortForm>(p, value, form);
  else if constexpr (kDigits == 17)
    return PutLongDigits<kShortForm>(p, value, LongRealDigits(value, form), form);
  else
    return PutRealDigits<kShortForm, kDigits>(p, value, ShortRealDigits<kDigits>(value, form), form);
}

// Digit counts of 32-bit numbers by their highest bit: (n + table[log2 n])
// >> 32 is the count, one addition past each power of ten.
constexpr std::array<std::uint64_t, 32> kDigitCounts = [] {
  std::array<std::uint64_t, 32> table{};
  for (int bit = 0; bit < 32; ++bit) {
    const std::uint64_t low = 1ULL << bit;
    std::uint64_t digits = 1, power = 10;
    while (power <= low) {
      ++digits;
      power *= 10;
    }
    // The next power of ten lies within [2^bit, 2^(bit+1)): past it one more.
    const bool crossed = power < (low << 1);
    table[static_cast<std::size_t>(bit)] = (digits << 32) + (crossed ? (1ULL << 32) - power : 0);
  }
  return table;
}();

inline int DigitCount(std::uint32_t n) {
  return static_cast<int>((n + kDigitCounts[static_cast<std::size_t>(31 - std::countl_zero(n | 1))]) >> 32);
}

// An integer: up to 8 digits from one EightDigitValues, its leading zeros
// shifted out; longer ones in two parts.
[[gnu::always_inline]] inline char* WriteInteger(char* p, std::int32_t value) {
  *p = '-';
  p += static_cast<int>(value < 0);
  std::uint32_t n = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  if (n >= 100000000) [[unlikely]] {
    const std::uint32_t high = n / 100000000;  // 1 to 42
    n -= high * 100000000;
    const int two = static_cast<int>(high >= 10);
    const std::uint16_t pair = static_cast<std::uint16_t>((kDigitPairs[high] | 0x3030) >> (8 - 8 * two));
    std::memcpy(p, &pair, 2);
    p += 1 + two;
    Store8(p, EightDigitValues(n) | kZeroChars);
    return p + 8;
  }
  const int count = DigitCount(n);
  Store8(p, (EightDigitValues(n) | kZeroChars) >> (64 - 8 * count));
  return p + count;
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

RealForm::RealForm(int digits, char decimalSeparator)
    : precision(ClampPrecision(digits)), separator(decimalSeparator) {
  if (precision >= 1) {
    upper = kIntPow10[static_cast<std::size_t>(precision)];
    lower = upper / 10;
    const int laidOut = precision <= 2 ? 2 : precision <= 4 ? 4 : precision <= 8 ? 8 : 17;
    toDigits = kIntPow10[static_cast<std::size_t>(laidOut - precision)];
    fastLow = kFastLow;
    fastSpan = kFastHigh - kFastLow;
    halfLine = RoundUpLine(precision);
  }
  fourWide = precision >= 1 && precision <= 8 && HasFourWide();
  if (precision >= 1 && precision <= 8) {
    // The scaled value is within 2.2e-16 of its size of the true one, and
    // the 18-digit expansion that is rounded moves the line by half a unit
    // of its last digit (see RoundFast): twice their sum at the largest
    // scaled value.
    nearHalf = 0.5 - 4.5e-16 * static_cast<double>(upper);
  }
  separatorByte = static_cast<std::uint64_t>(static_cast<unsigned char>(decimalSeparator));
  shortLeads[0] = decimalSeparator == '.' ? 1 : 2;
  shortLeads[1] = 2;
  scales = kPowers + precision;
  starts[0] = (kZeroChars & ~0xFFULL) | separatorByte;
  starts[1] = (kZeroChars & ~0xFF00ULL) | separatorByte << 8;
}

namespace {

// Calls write.template operator()<kDigits>() with the digits that `form`'s
// precision is laid out from (0 for the float-exact one), so that the choice
// is made once for a run.
template <class Write>
[[gnu::always_inline]] inline char* ByDigits(const RealForm& form, Write write) {
  if (form.precision <= 2) {
    if (form.precision == 0) return write.template operator()<0>();
    return write.template operator()<2>();
  }
  if (form.precision <= 4) return write.template operator()<4>();
  if (form.precision <= 8) return write.template operator()<8>();
  return write.template operator()<17>();
}

// Components outside 0..1 (or NaN) as 0, as a color list refuses them.
[[gnu::always_inline]] inline double ColorComponent(double v) { return v >= 0 && v <= 1 ? v : 0.0; }

// The runs work on a copy of the form: the text's stores could otherwise
// change the caller's for all the compiler knows, and every constant would
// be loaded again after each number.
// A list's numbers in two steps (see RealDigits), kDigits 0 the float-exact
// precision's.
template <int kDigits>
[[gnu::always_inline]] inline auto DigitsOf(double value, const RealForm& form) {
  if constexpr (kDigits == 0)
    return ShortestFloatDigits(value);
  else if constexpr (kDigits == 17)
    return LongRealDigits(value, form);
  else
    return ShortRealDigits<kDigits>(value, form);
}

template <int kDigits, class Digits>
[[gnu::always_inline]] inline char* PutDigits(char* p, double value, const Digits& digits, const RealForm& form,
                                              const TwoDigitTexts* texts) {
  if constexpr (kDigits == 0)
    return PutFloatDigits<true>(p, value, digits, form);
  else if constexpr (kDigits == 17)
    return PutLongDigits<true>(p, value, digits, form);
  else
    return PutRealDigits<true, kDigits>(p, value, digits, form, texts);
}

// The text table for a run of one or two digits.
template <int kDigits>
const TwoDigitTexts* TextsFor(const RealForm& form) {
  if constexpr (kDigits == 2)
    return TwoDigitTexts::For(form.separator, form.precision);
  else
    return nullptr;
}

#if KELVRML_FOUR_WIDE
// kPow10 from the largest power down, after kDescendingPad zeros that keep
// FourWide::scales inside the array.
constexpr int kDescendingPad = 8;
constexpr std::array<double, kDescendingPad + kMaxPow - kMinPow + 1> kDescendingPow10 = [] {
  std::array<double, kDescendingPad + kMaxPow - kMinPow + 1> powers{};
  for (int k = kMinPow; k <= kMaxPow; ++k) powers[static_cast<std::size_t>(kDescendingPad + kMaxPow - k)] = kPow10[k];
  return powers;
}();

// The constants of the four-wide lists, made once for a run.
struct FourWide {
  __m256i magnitudeMask, fastLowMinusOne, fastHigh, guessBias, guessOffset, powerOffset,
      upperMinusOne, rowOffset, rowStep, tooLongE, eSpan, indexOffset;
  __m256d half, nearHalf;
  __m128i toDigits, toEight;
  __m256i leastFixedE, greatestFixedE;
  const double* powers;
  // At the place of 10^e in powers: 10^(precision - e), then 10^(precision - e - 1).
  const double* scales;
  const std::uint64_t* words;

  [[gnu::target("avx2")]] FourWide(const RealForm& form, const TwoDigitTexts* texts) {
    magnitudeMask = _mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL);
    fastLowMinusOne = _mm256_set1_epi64x(static_cast<long long>(form.fastLow) - 1);
    fastHigh = _mm256_set1_epi64x(static_cast<long long>(form.fastLow + form.fastSpan));
    // kExponentGuesses without the table: floor((biased - 1023) * 78913 /
    // 2^18) + 1, kept positive through the shift.
    guessBias = _mm256_set1_epi64x(400LL * (1 << 18) - 1023LL * 78913);
    guessOffset = _mm256_set1_epi64x(399);
    powerOffset = _mm256_set1_epi64x(-kMinPow);
    upperMinusOne = _mm256_set1_epi64x(static_cast<long long>(form.upper) - 1);
    half = _mm256_set1_pd(0.5);
    nearHalf = _mm256_set1_pd(form.nearHalf);
    toDigits = _mm_set1_epi32(static_cast<int>(form.toDigits));
    toEight = _mm_set1_epi32(static_cast<int>(kIntPow10[static_cast<std::size_t>(8 - form.precision)]));
    // Fixed notation: -3 <= e <= precision.
    leastFixedE = _mm256_set1_epi64x(-3);
    greatestFixedE = _mm256_set1_epi64x(form.precision);
    powers = kPow10.values.data();
    scales = kDescendingPow10.data() + kDescendingPad - form.precision;
    // TwoDigitTexts::Row: the positive row, plus the step to 2 for a
    // negative value.
    rowOffset = _mm256_set1_epi64x((form.shortLeads[0] - 1) * TwoDigitTexts::kRowStride);
    rowStep = _mm256_set1_epi64x((2 - (form.shortLeads[0] - 1)) * TwoDigitTexts::kRowStride);
    tooLongE = _mm256_set1_epi64x(-3);  // "-0.00012" has no room for its length
    eSpan = _mm256_set1_epi64x(TwoDigitTexts::kGreatestE - TwoDigitTexts::kLeastE);
    indexOffset = _mm256_set1_epi64x(-TwoDigitTexts::kLeastE * 90 - 10);
    words = texts != nullptr ? texts->Words() : nullptr;
  }
};

// The power of ten each lane's magnitude is compared with, and the two
// scales it may take, loaded from one place per lane (loads, which are
// faster than the gather instruction on some processors): both scales
// load beside the comparison instead of after it.
struct FourPowers {
  __m256d power, scale, nextScale;
};

[[gnu::target("avx2"), gnu::always_inline]] inline FourPowers LoadFourPowers(__m256i places, const FourWide& c) {
  const __m128i low = _mm256_castsi256_si128(places), high = _mm256_extracti128_si256(places, 1);
  const long long i0 = _mm_cvtsi128_si64(low), i1 = _mm_extract_epi64(low, 1);
  const long long i2 = _mm_cvtsi128_si64(high), i3 = _mm_extract_epi64(high, 1);
  const __m256d evenLanes = _mm256_set_m128d(_mm_loadu_pd(c.scales + i2), _mm_loadu_pd(c.scales + i0));
  const __m256d oddLanes = _mm256_set_m128d(_mm_loadu_pd(c.scales + i3), _mm_loadu_pd(c.scales + i1));
  return {_mm256_set_pd(c.powers[i3], c.powers[i2], c.powers[i1], c.powers[i0]),
          _mm256_unpacklo_pd(evenLanes, oddLanes), _mm256_unpackhi_pd(evenLanes, oddLanes)};
}

// Four values rounded to 1 to 8 digits by ShortRealDigits' arithmetic on
// four lanes: the same operations in the same order, so the same digits
// (whole, 32 bits a lane) and exponents e; `refused` marks the lanes that
// need that path's other branches (outside the fast range, near a tie,
// rounded up to the next power of ten). Where kInTable is set, the caller
// refuses every e outside -5..9, which are all inside the fast range, so
// the range goes unchecked: e is only clamped, so that zeros, subnormals,
// infinities and NaN find powers in the table too.
struct FourRounded {
  __m256d x;
  __m256i e;
  __m128i whole;
  __m256i refused;
};

template <bool kInTable, bool kColors>
[[gnu::target("avx2"), gnu::always_inline]] inline FourRounded RoundFour(const double* values, const FourWide& c) {
  __m256d x = _mm256_loadu_pd(values);
  if constexpr (kColors)  // as ColorComponent
    x = _mm256_and_pd(x, _mm256_and_pd(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_GE_OQ),
                                       _mm256_cmp_pd(x, _mm256_set1_pd(1.0), _CMP_LE_OQ)));
  const __m256i magnitudeBits = _mm256_and_si256(_mm256_castpd_si256(x), c.magnitudeMask);
  const __m256d magnitude = _mm256_castsi256_pd(magnitudeBits);
  const __m256i biased = _mm256_srli_epi64(magnitudeBits, 52);
  __m256i e = _mm256_sub_epi64(
      _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epu32(biased, _mm256_set1_epi64x(78913)), c.guessBias), 18),
      c.guessOffset);
  __m256i outside = _mm256_setzero_si256();
  if constexpr (kInTable) {
    // 32-bit clamps of 64-bit lanes: the clamped values keep their signs,
    // so the upper halves stay right.
    e = _mm256_max_epi32(_mm256_min_epi32(e, _mm256_set1_epi64x(200)), _mm256_set1_epi64x(-200));
  } else {
    outside = _mm256_or_si256(_mm256_cmpgt_epi64(c.fastLowMinusOne, biased), _mm256_cmpgt_epi64(biased, c.fastHigh));
    e = _mm256_andnot_si256(outside, e);  // a power in the table for every lane
  }
  const FourPowers powers = LoadFourPowers(_mm256_add_epi64(e, c.powerOffset), c);
  const __m256d above = _mm256_cmp_pd(magnitude, powers.power, _CMP_GE_OQ);
  e = _mm256_sub_epi64(e, _mm256_castpd_si256(above));
  const __m256d scale = _mm256_blendv_pd(powers.scale, powers.nextScale, above);
  const __m256d up = _mm256_add_pd(_mm256_mul_pd(magnitude, scale), c.half);
  const __m128i whole = _mm256_cvttpd_epi32(up);
  const __m256d fraction = _mm256_sub_pd(up, _mm256_cvtepi32_pd(whole));
  const __m256d fromHalf = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(fraction, c.half));
  const __m256i refused =
      _mm256_or_si256(_mm256_or_si256(outside, _mm256_castpd_si256(_mm256_cmp_pd(fromHalf, c.nearHalf, _CMP_GE_OQ))),
                      _mm256_cmpgt_epi64(_mm256_cvtepi32_epi64(whole), c.upperMinusOne));
  return {x, e, whole, refused};
}

// The sign of each lane as all ones or zeros.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Negatives(__m256d x) {
  return _mm256_srai_epi32(_mm256_shuffle_epi32(_mm256_castpd_si256(x), 0xF5), 31);
}

// One or two digits: four values' places in TwoDigitTexts' words, and the
// mask of the lanes refused or without a text in the table; 0 when none.
template <bool kColors>
[[gnu::target("avx2"), gnu::always_inline]] inline int FourTexts(const double* values, const FourWide& c,
                                                                 __m256i& indices) {
  const FourRounded r = RoundFour<true, kColors>(values, c);
  const __m256i negative = Negatives(r.x);
  // e within the table's rows, once they start at 0.
  const __m256i row = _mm256_sub_epi64(r.e, _mm256_set1_epi64x(TwoDigitTexts::kLeastE));
  const __m256i refused = _mm256_or_si256(
      r.refused,
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi64(row, c.eSpan), _mm256_cmpgt_epi64(_mm256_setzero_si256(), row)),
                      _mm256_and_si256(negative, _mm256_cmpeq_epi64(r.e, c.tooLongE))));
  const __m256i widened = _mm256_cvtepi32_epi64(_mm_mullo_epi32(r.whole, c.toDigits));
  indices = _mm256_add_epi64(
      _mm256_add_epi64(_mm256_add_epi64(c.rowOffset, _mm256_and_si256(negative, c.rowStep)),
                       _mm256_mul_epi32(r.e, _mm256_set1_epi64x(90))),
      _mm256_add_epi64(widened, c.indexOffset));
  return _mm256_movemask_pd(_mm256_castsi256_pd(refused));
}

// EightDigitValues on four 64-bit lanes (each below 10^8): 10^4 apart in the
// 32-bit halves, then 100 in the 16-bit quarters, then 10 in the bytes, each
// quotient a multiplication by a reciprocal that is exact for the range;
// then the bytes of each lane reversed.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i FourEightDigitValues(__m256i n) {
  const __m256i tenThousands = _mm256_srli_epi64(_mm256_mul_epu32(n, _mm256_set1_epi64x(0xD1B71759)), 45);
  __m256i x = _mm256_add_epi64(n, _mm256_sub_epi64(_mm256_slli_epi64(tenThousands, 32),
                                                   _mm256_mul_epu32(tenThousands, _mm256_set1_epi64x(10000))));
  const __m256i hundreds = _mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(10486)), 20);
  x = _mm256_add_epi32(x, _mm256_mullo_epi32(hundreds, _mm256_set1_epi32((1 << 16) - 100)));
  const __m256i tens = _mm256_and_si256(_mm256_srli_epi16(_mm256_mullo_epi16(x, _mm256_set1_epi16(103)), 10),
                                        _mm256_set1_epi16(0xF));
  x = _mm256_add_epi16(x, _mm256_mullo_epi16(tens, _mm256_set1_epi16((1 << 8) - 10)));
  return _mm256_shuffle_epi8(x, _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4,
                                                 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8));
}

// Three to eight digits: four values' digit values (EightDigitValues of the
// digits widened to 8, on four lanes) and exponents, and the mask of the
// lanes refused; 0 when none.
template <bool kColors>
[[gnu::target("avx2"), gnu::always_inline]] inline int FourDigits(const double* values, const FourWide& c,
                                                                  __m256i& digitValues, __m256i& e) {
  const FourRounded r = RoundFour<false, kColors>(values, c);
  e = r.e;
  digitValues = FourEightDigitValues(_mm256_cvtepu32_epi64(_mm_mullo_epi32(r.whole, c.toEight)));
  // Scientific notation, rare in lists, one at a time.
  const __m256i scientific =
      _mm256_or_si256(_mm256_cmpgt_epi64(c.leastFixedE, e), _mm256_cmpgt_epi64(e, c.greatestFixedE));
  return _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_or_si256(r.refused, scientific)));
}

// The texts of four values after their separators; the lanes in `refused`
// (none where kChecked is off) are written one at a time. kDigits 2 lays
// down TwoDigitTexts' words at `places`; else `places` holds digit values
// and `e` the exponents. Color components (kColors) outside 0..1 are 0.
template <int kDigits, bool kColors, bool kChecked>
[[gnu::target("avx2"), gnu::always_inline]] inline char* PutFour(char* text, const double* values, __m256i places,
                                                                 __m256i e, int refused, const char (&separators)[4],
                                                                 const FourWide& c, const RealForm& form) {
  const __m128i low = _mm256_castsi256_si128(places), high = _mm256_extracti128_si256(places, 1);
  const __m128i lowE = _mm256_castsi256_si128(e), highE = _mm256_extracti128_si256(e, 1);
  // The signs of the lanes that are not refused; color components there
  // lie in 0..1.
  const int negatives = kColors || kDigits == 2 ? 0 : _mm256_movemask_pd(_mm256_loadu_pd(values));
  // Read once: the text's stores could change them for all the compiler knows.
  std::uint32_t between;
  std::memcpy(&between, separators, 4);
  const auto put = [&](int i, long long place, long long exponent) __attribute__((always_inline)) {
    text[0] = static_cast<char>(between >> 8 * i);
    const double value = kColors ? ColorComponent(values[i]) : values[i];
    if (kChecked && (refused >> i & 1)) {
      text = WriteReal<true, kDigits>(text + 1, value, form);
      return;
    }
    if constexpr (kDigits == 2) {
      const std::uint64_t word = c.words[place];
      Store8(text + 1, word);
      text += word >> 56;
    } else {
      const int negative = negatives >> i & 1;
      const auto digits = static_cast<std::uint64_t>(place);
      text[1] = '-';
      text = LayoutFixed(text + 1 + negative, digits | kZeroChars, SignificantDigits(digits),
                         static_cast<int>(exponent), form.shortLeads[negative], form);
    }
  };
  // Unrolled by hand, so that each lane goes to the text through
  // registers, not through an array on the stack.
  put(0, _mm_cvtsi128_si64(low), kDigits == 2 ? 0 : _mm_cvtsi128_si64(lowE));
  put(1, _mm_extract_epi64(low, 1), kDigits == 2 ? 0 : _mm_extract_epi64(lowE, 1));
  put(2, _mm_cvtsi128_si64(high), kDigits == 2 ? 0 : _mm_cvtsi128_si64(highE));
  put(3, _mm_extract_epi64(high, 1), kDigits == 2 ? 0 : _mm_extract_epi64(highE, 1));
  return text;
}

// Four values' places (kDigits 2) or digit values and exponents, and the
// lanes refused.
template <int kDigits, bool kColors>
[[gnu::target("avx2"), gnu::always_inline]] inline int FourOf(const double* values, const FourWide& c,
                                                              __m256i& places, __m256i& e) {
  if constexpr (kDigits == 2) {
    e = _mm256_setzero_si256();
    return FourTexts<kColors>(values, c, places);
  } else {
    return FourDigits<kColors>(values, c, places, e);
  }
}

// kGroups groups of four values at `values`, each after its separators:
// all their arithmetic first, then their stores, so that a later group's
// work overlaps an earlier one's stores.
template <int kDigits, bool kColors, int kGroups, int kPatterns>
[[gnu::target("avx2"), gnu::always_inline]] inline char* WriteGroups(char* text, const double* values,
                                                                     const char (&separators)[kPatterns][4],
                                                                     const FourWide& c, const RealForm& form) {
  __m256i places[kGroups], e[kGroups];
  int refused[kGroups];
  int anyRefused = 0;
#pragma GCC unroll 3
  for (int k = 0; k < kGroups; ++k)
    anyRefused |= refused[k] = FourOf<kDigits, kColors>(values + 4 * k, c, places[k], e[k]);
  if (anyRefused == 0) [[likely]] {
#pragma GCC unroll 3
    for (int k = 0; k < kGroups; ++k)
      text = PutFour<kDigits, kColors, false>(text, values + 4 * k, places[k], e[k], 0, separators[k % kPatterns], c,
                                              form);
  } else {
#pragma GCC unroll 3
    for (int k = 0; k < kGroups; ++k)
      text = PutFour<kDigits, kColors, true>(text, values + 4 * k, places[k], e[k], refused[k],
                                             separators[k % kPatterns], c, form);
  }
  return text;
}

// Groups of four values, each after its separators (the pattern repeats
// every kPatterns groups; triples come in whole patterns of three): two
// groups at a time, or three for triples, so that each group's separators
// are fixed.
template <int kDigits, bool kColors, int kPatterns>
[[gnu::target("avx2")]] char* FourWideGroups(char* text, const double* values, std::size_t groups,
                                             const char (&separators)[kPatterns][4], const RealForm& form,
                                             const TwoDigitTexts* texts) {
  static_assert(kPatterns == 1 || kPatterns == 3);
  constexpr int kAtOnce = kPatterns == 3 ? 3 : 2;
  const FourWide c(form, texts);
  for (; groups >= kAtOnce; groups -= kAtOnce, values += 4 * kAtOnce)
    text = WriteGroups<kDigits, kColors, kAtOnce>(text, values, separators, c, form);
  if (groups != 0)  // one group, of a list
    text = WriteGroups<kDigits, kColors, 1>(text, values, separators, c, form);
  return text;
}
#endif

// Whether a run of 1 to 8 digits goes four at a time.
template <int kDigits>
bool FourWideFor(const RealForm& form, const TwoDigitTexts* texts) {
#if KELVRML_FOUR_WIDE
  if constexpr (kDigits == 2 || kDigits == 4 || kDigits == 8) return form.fourWide && (kDigits != 2 || texts != nullptr);
#endif
  return false;
}

template <int kDigits>
char* ShortRun(char* text, const double* values, std::size_t count, char between, bool leading,
               const RealForm& original) {
  const RealForm form = original;
  const TwoDigitTexts* const texts = TextsFor<kDigits>(form);
  if (!leading) text = WriteReal<true, kDigits>(text, *values++, form), --count;
#if KELVRML_FOUR_WIDE
  if (count >= 8 && FourWideFor<kDigits>(form, texts)) {
    const char separators[1][4] = {{between, between, between, between}};
    text = FourWideGroups<kDigits, false, 1>(text, values, count / 4, separators, form, texts);
    values += count / 4 * 4;
    count %= 4;
  }
#endif
  // Four numbers' digits worked out side by side, then laid down in turn:
  // the stores no longer hold up the next number's arithmetic.
  for (; count >= 4; count -= 4, values += 4) {
    const auto a = DigitsOf<kDigits>(values[0], form);
    const auto b = DigitsOf<kDigits>(values[1], form);
    const auto c = DigitsOf<kDigits>(values[2], form);
    const auto d = DigitsOf<kDigits>(values[3], form);
    *text = between;
    text = PutDigits<kDigits>(text + 1, values[0], a, form, texts);
    *text = between;
    text = PutDigits<kDigits>(text + 1, values[1], b, form, texts);
    *text = between;
    text = PutDigits<kDigits>(text + 1, values[2], c, form, texts);
    *text = between;
    text = PutDigits<kDigits>(text + 1, values[3], d, form, texts);
  }
  for (const double* const end = values + count; values != end; ++values) {
    *text = between;
    text = WriteReal<true, kDigits>(text + 1, *values, form);
  }
  return text;
}

// Where the texts of 1 or 2 digits change between 0.1 and 1: bounds[i] is
// the least double that rounds to lower + i or more (bounds[0] and the last
// one stand for no bound). Each lies within an ulp of (n + 1/2) / 10^digits;
// the exact rounding finds it among the doubles around that, once.
struct ColorBounds {
  double bounds[92];
  bool found = true;

  explicit ColorBounds(int precision) {
    const auto lower = kIntPow10[static_cast<std::size_t>(precision - 1)];
    const auto upper = lower * 10;
    // 0.1 to 1 at these digits: what the careful rounding makes of v.
    auto rounded = [precision](double v) {
      const Rounded r = RoundCarefully(v, precision);
      return r.exponent == 1 ? r.digits * 10 : r.digits;  // 1 as "10" tenths or "100" hundredths
    };
    bounds[0] = -HUGE_VAL;
    for (std::uint64_t n = lower; n < upper; ++n) {
      double v = (static_cast<double>(n) + 0.5) / static_cast<double>(upper);
      for (int step = 0; step < 4; ++step) v = std::nextafter(v, 0.0);
      int step = 0;
      while (step++ < 8 && rounded(v) <= n) v = std::nextafter(v, 1.0);
      found = found && step <= 8 && rounded(std::nextafter(v, 0.0)) == n;
      bounds[n - lower + 1] = v;
    }
    bounds[upper - lower + 1] = HUGE_VAL;
  }
};

// Color components at one or two digits: those from 0.1 to 1, most of a
// color map's, round to one of at most 91 texts, looked up in a table made
// once for the run instead of laid out digit by digit. Where the rounding
// changes is in ColorBounds, so that a component at a tie (k / 1000 at two
// digits, common in color ramps) needs no careful rounding either.
class ColorTexts {
 public:
  explicit ColorTexts(const RealForm& form) : scale_(form.scales[0]), lower_(form.lower), upper_(form.upper) {
    static const ColorBounds kBounds[2] = {ColorBounds(1), ColorBounds(2)};
    bounds_ = kBounds[form.precision - 1].found ? kBounds[form.precision - 1].bounds : nullptr;
    for (std::uint64_t n = form.lower; n <= form.upper; ++n) {
      // 10^precision is 1 (one digit, one place further up).
      const bool one = n == form.upper;
      char laidOut[24];
      const char* end = LayoutDigits(laidOut, ShortDigitValues<2>(one ? form.lower : n, form), one ? 1 : 0,
                                     form.shortLeads[0], form, form.precision);
      std::uint64_t word = static_cast<std::uint64_t>(end - laidOut) << 56;
      std::memcpy(&word, laidOut, static_cast<std::size_t>(end - laidOut));
      texts_[n - form.lower] = word;
    }
  }

  // The text of v (a component from 0 to 1) with its length in the top
  // byte, or 0 where the table does not hold it.
  [[gnu::always_inline]] std::uint64_t Text(double v) const {
    if (!(v >= 0.1) || bounds_ == nullptr) return 0;
    // Within one of the answer, which the bounds on either side settle.
    std::uint64_t i = static_cast<std::uint64_t>(v * scale_ + 0.5) - lower_;
    i = std::min<std::uint64_t>(i, upper_ - lower_);
    i += static_cast<std::uint64_t>(v >= bounds_[i + 1]);
    i -= static_cast<std::uint64_t>(v < bounds_[i]);
    return texts_[i];
  }

 private:
  double scale_;
  std::uint64_t lower_;
  std::uint64_t upper_;
  const double* bounds_;
  std::uint64_t texts_[91];
};

// Long enough for the table to pay.
constexpr std::size_t kColorTableRun = 64;

char* ColorTripleRun(char* text, const double* values, std::size_t count, char between, bool leading,
                     const RealForm& form) {
  const ColorTexts table(form);
  auto put = [&form](char* at, double v, std::uint64_t word) {
    if (word == 0) [[unlikely]]
      return WriteReal<true, 2>(at, v, form);
    Store8(at, word & 0x00FFFFFFFFFFFFFFULL);
    return at + (word >> 56);
  };
  for (const double* const end = values + 3 * count; values != end; values += 3) {
    *text = between;
    text += static_cast<int>(leading);
    leading = true;
    // The three looked up side by side, then laid down in turn.
    const double r = ColorComponent(values[0]), g = ColorComponent(values[1]), b = ColorComponent(values[2]);
    const std::uint64_t rText = table.Text(r), gText = table.Text(g), bText = table.Text(b);
    text = put(text, r, rText);
    *text++ = ' ';
    text = put(text, g, gText);
    *text++ = ' ';
    text = put(text, b, bText);
  }
  return text;
}

template <int kDigits, bool kColors>
char* TripleRun(char* text, const double* values, std::size_t count, char between, bool leading,
                const RealForm& original) {
  const RealForm form = original;
  if constexpr (kColors && kDigits == 2) {
    if (count >= kColorTableRun) return ColorTripleRun(text, values, count, between, leading, form);
  }
  const TwoDigitTexts* const texts = TextsFor<kDigits>(form);
#if KELVRML_FOUR_WIDE
  if (count >= 5 && FourWideFor<kDigits>(form, texts)) {
    if (!leading) {  // the first triple, which no separator goes before
      text = TripleRun<kDigits, kColors>(text, values, 1, between, false, form);
      values += 3;
      --count;
      leading = true;
    }
    // Four triples are three groups of four values.
    const char separators[3][4] = {{between, ' ', ' ', between}, {' ', ' ', between, ' '}, {' ', between, ' ', ' '}};
    const std::size_t triples = count / 4 * 4;
    text = FourWideGroups<kDigits, kColors, 3>(text, values, triples / 4 * 3, separators, form, texts);
    values += 3 * triples;
    count -= triples;
  }
#endif
  auto component = [](double v) { return kColors ? ColorComponent(v) : v; };
  // The three's digits worked out side by side, then laid down in turn.
  for (const double* const end = values + 3 * count; values != end; values += 3) {
    *text = between;
    text += static_cast<int>(leading);
    leading = true;
    const double x = component(values[0]), y = component(values[1]), z = component(values[2]);
    const auto a = DigitsOf<kDigits>(x, form);
    const auto b = DigitsOf<kDigits>(y, form);
    const auto c = DigitsOf<kDigits>(z, form);
    text = PutDigits<kDigits>(text, x, a, form, texts);
    *text = ' ';
    text = PutDigits<kDigits>(text + 1, y, b, form, texts);
    *text = ' ';
    text = PutDigits<kDigits>(text + 1, z, c, form, texts);
  }
  return text;
}

// One number: a function of its own for each form and precision, reached by
// a tail call, so that the value and the text stay in registers (a lambda
// called out of line takes them through memory) and each writer's registers
// are allocated for it alone, which inlined side by side they are not (the
// float-exact writer came out a quarter slower so).
template <bool kShortForm, int kDigits>
[[gnu::noinline]] char* WriteOne(char* text, double value, const RealForm& form) {
  return WriteReal<kShortForm, kDigits>(text, value, form);
}

}  // namespace

char* RealForm::Plain(char* text, double value) const {
  return ByDigits(*this, [&]<int kDigits>() __attribute__((always_inline)) {
    return WriteOne<false, kDigits>(text, value, *this);
  });
}

char* RealForm::Short(char* text, double value) const {
  return ByDigits(*this, [&]<int kDigits>() __attribute__((always_inline)) {
    return WriteOne<true, kDigits>(text, value, *this);
  });
}

char* RealForm::Shorts(char* text, const double* values, std::size_t count, char between, bool leading) const {
  if (count == 0) return text;
  return ByDigits(*this, [&]<int kDigits>() { return ShortRun<kDigits>(text, values, count, between, leading, *this); });
}

char* RealForm::ShortTriples(char* text, const double* values, std::size_t count, char between, bool leading,
                             bool colors) const {
  return ByDigits(*this, [&]<int kDigits>() {
    return colors ? TripleRun<kDigits, true>(text, values, count, between, leading, *this)
                  : TripleRun<kDigits, false>(text, values, count, between, leading, *this);
  });
}

namespace {


[[gnu::always_inline]] inline std::uint32_t Magnitude(std::int32_t value) {
  return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// An integer below 10^8 in magnitude from its eight digit bytes: the sign,
// then the digits with the leading zeros shifted out.
[[gnu::always_inline]] inline char* PutInteger(char* p, std::int32_t value, std::uint64_t digitText) {
  *p = '-';
  p += static_cast<int>(value < 0);
  const int count = DigitCount(Magnitude(value));
  Store8(p, digitText >> (64 - 8 * count));
  return p + count;
}

}  // namespace

#if KELVRML_FOUR_WIDE
// Integers below 10^7 in magnitude, as indices are, four at a time: the
// digits as in FourDigits, their count from comparisons with the powers of
// ten, the leading zeros shifted out on each lane, the count kept in the
// top byte; a group with a larger one is written one at a time.
[[gnu::target("avx2"), gnu::always_inline]] inline bool FourIntTexts(const std::int32_t* values, __m256i& texts,
                                                                     int& negatives) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
  const __m128i m = _mm_abs_epi32(v);  // -2^31 stays 2^31, as unsigned
  const __m128i limit = _mm_set1_epi32(9999999);
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_max_epu32(m, limit), limit)) != 0xFFFF) return false;
  const __m256i chars = _mm256_or_si256(FourEightDigitValues(_mm256_cvtepu32_epi64(m)), _mm256_set1_epi8('0'));
  // 1 + the powers of ten from 10 to 10^6 that m reaches (the compares
  // give -1 each).
  const auto reaches = [&m](int power) __attribute__((always_inline)) {
    return _mm_cmpgt_epi32(m, _mm_set1_epi32(power - 1));
  };
  const __m128i count = _mm_sub_epi32(
      _mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(1), _mm_add_epi32(reaches(10), reaches(100))),
                    _mm_add_epi32(reaches(1000), reaches(10000))),
      _mm_add_epi32(reaches(100000), reaches(1000000)));
  const __m256i wideCount = _mm256_cvtepu32_epi64(count);
  texts = _mm256_or_si256(
      _mm256_srlv_epi64(chars, _mm256_sub_epi64(_mm256_set1_epi64x(64), _mm256_slli_epi64(wideCount, 3))),
      _mm256_slli_epi64(wideCount, 56));
  negatives = _mm_movemask_ps(_mm_castsi128_ps(v));
  return true;
}

[[gnu::target("avx2"), gnu::always_inline]] inline char* PutFourInts(char* text, __m256i texts, int negatives,
                                                                     char between) {
  const __m128i low = _mm256_castsi256_si128(texts), high = _mm256_extracti128_si256(texts, 1);
  const auto put = [&](int i, std::uint64_t word) __attribute__((always_inline)) {
    text[0] = between;
    text[1] = '-';
    text += 1 + (negatives >> i & 1);
    Store8(text, word);  // the count lands past the text, in scratch
    text += word >> 56;
  };
  put(0, static_cast<std::uint64_t>(_mm_cvtsi128_si64(low)));
  put(1, static_cast<std::uint64_t>(_mm_extract_epi64(low, 1)));
  put(2, static_cast<std::uint64_t>(_mm_cvtsi128_si64(high)));
  put(3, static_cast<std::uint64_t>(_mm_extract_epi64(high, 1)));
  return text;
}

// Groups of eight (two of four, the second's arithmetic overlapping the
// first's stores), `values` moved past them.
[[gnu::target("avx2")]] char* FourWideInts(char* text, const std::int32_t*& values, std::size_t groups,
                                           char between) {
  for (; groups != 0; --groups, values += 8) {
    __m256i first, second;
    int firstNegatives, secondNegatives;
    const bool firstFits = FourIntTexts(values, first, firstNegatives);
    const bool secondFits = FourIntTexts(values + 4, second, secondNegatives);
    if (!(firstFits & secondFits)) [[unlikely]] {
      for (int i = 0; i < 8; ++i) {
        *text = between;
        text = WriteInteger(text + 1, values[i]);
      }
      continue;
    }
    text = PutFourInts(text, first, firstNegatives, between);
    text = PutFourInts(text, second, secondNegatives, between);
  }
  return text;
}
#endif

char* WriteInts(char* text, const std::int32_t* values, std::size_t count, char between, bool leading,
                bool fourWide) {
  if (count == 0) return text;
  if (!leading) text = WriteInteger(text, *values++), --count;
#if KELVRML_FOUR_WIDE
  if (fourWide && count >= 8 && HasFourWide()) {
    text = FourWideInts(text, values, count / 8, between);
    count %= 8;
  }
#endif
#if defined(__SSE2__)
  // Two at a time while both are below 10^8 in magnitude, as indices are.
  for (; count >= 2; count -= 2, values += 2) {
    const std::uint32_t a = Magnitude(values[0]), b = Magnitude(values[1]);
    if ((a | b) >= 1u << 26 && (a >= 100000000 || b >= 100000000)) [[unlikely]] {
      *text = between;
      text = WriteInteger(text + 1, values[0]);
      *text = between;
      text = WriteInteger(text + 1, values[1]);
      continue;
    }
    const __m128i digits = TwoEightDigitTexts(a, b);
    *text = between;
    text = PutInteger(text + 1, values[0], static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits)));
    *text = between;
    text = PutInteger(text + 1, values[1], static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(digits, digits))));
  }
#endif
  for (const std::int32_t* const end = values + count; values != end; ++values) {
    *text = between;
    text = WriteInteger(text + 1, *values);
  }
  return text;
}

std::size_t WritePlain(char* const text, double value, char separator, int precision) {
  return static_cast<std::size_t>(RealForm(precision, separator).Plain(text, value) - text);
}

std::size_t WriteShort(char* const text, double value, char separator, int precision) {
  return static_cast<std::size_t>(RealForm(precision, separator).Short(text, value) - text);
}

std::size_t WriteInt(char* const text, std::int32_t value) {
  return static_cast<std::size_t>(WriteInteger(text, value) - text);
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
