#include "KelVrmlA/VrmlFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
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

thread_local char tSeparatorOverride = '\0';

// 10^k for k in [kMinPow, kMaxPow], each the double nearest to it.
constexpr int kMinPow = -300;
constexpr int kMaxPow = 310;

struct Pow10Table {
  std::array<double, kMaxPow - kMinPow + 1> values{};
  Pow10Table() {
    char text[16];
    for (int k = kMinPow; k <= kMaxPow; ++k) {
      text[0] = '1';
      text[1] = 'e';
      auto end = std::to_chars(text + 2, text + sizeof text, k).ptr;
      std::from_chars(text, end, values[static_cast<std::size_t>(k - kMinPow)]);
    }
  }
  double operator[](int k) const { return values[static_cast<std::size_t>(k - kMinPow)]; }
};

const Pow10Table kPow10;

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
// few units in the last place of the true one, so the result is certain
// unless the fraction lies near one half; then the exact path decides.
bool RoundFast(double magnitude, int precision, Rounded& result) {
  if (precision > 13 || !(magnitude >= 1e-290 && magnitude < 1e290)) return false;
  const int binaryExponent =
      static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
  // floor(binaryExponent * log10(2)) + 1: 10^(e-1) <= 2^binaryExponent <= magnitude,
  // so the decimal exponent is e or e + 1.
  int exponent = ((binaryExponent * 78913) >> 18) + 1;
  const double upper = static_cast<double>(kIntPow10[static_cast<std::size_t>(precision)]);
  double scaled = magnitude * kPow10[precision - exponent];
  if (scaled >= upper) {
    ++exponent;
    scaled = magnitude * kPow10[precision - exponent];
  }
  auto n = static_cast<std::uint64_t>(scaled);
  const double fraction = scaled - static_cast<double>(n);
  const double margin = scaled * 4.5e-16 + 1e-18 * upper;
  if (std::fabs(fraction - 0.5) <= margin) return false;
  if (fraction > 0.5) ++n;
  if (n == kIntPow10[static_cast<std::size_t>(precision)]) {  // 9.96 -> 10
    n /= 10;
    ++exponent;
  }
  result = {n, exponent};
  return true;
}

}  // namespace

namespace detail {

std::size_t WritePlain(char* const text, double value, char separator, int precision) {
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
  const double magnitude = std::fabs(value);
  Rounded rounded;
  if (!RoundFast(magnitude, precision, rounded)) rounded = RoundExact(magnitude, precision);

  // The significant digits without trailing zeros, right-aligned at the
  // middle of digits. Copies below move a fixed 17 bytes (a few register
  // moves) and then count only what belongs, so no call is made per number.
  std::uint64_t n = rounded.digits;
  while (n % 10 == 0) n /= 10;  // n is never 0 here
  char digits[40];
  char* first = digits + 20;
  while (n >= 10) {
    *--first = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  *--first = static_cast<char>('0' + n);
  const int count = static_cast<int>(digits + 20 - first);
  const int e = rounded.exponent;

  char* p = text;
  if (value < 0) *p++ = '-';
  if (e > precision || e < -3) {
    *p++ = first[0];
    if (count > 1) {
      *p++ = separator;
      std::memcpy(p, first + 1, 17);
      p += count - 1;
    }
    *p++ = 'E';
    int power = e - 1;
    if (power < 0) {
      *p++ = '-';
      power = -power;
    }
    if (power >= 100) *p++ = static_cast<char>('0' + power / 100);
    if (power >= 10) *p++ = static_cast<char>('0' + power / 10 % 10);
    *p++ = static_cast<char>('0' + power % 10);
  } else if (e <= 0) {
    *p++ = '0';
    *p++ = separator;
    std::memcpy(p, "0000", 4);
    p += -e;
    std::memcpy(p, first, 17);
    p += count;
  } else if (count <= e) {
    std::memcpy(p, first, 17);
    p += count;
    std::memset(p, '0', 17);
    p += e - count;
  } else {
    std::memcpy(p, first, 17);
    p += e;
    *p++ = separator;
    std::memcpy(p, first + e, 17);
    p += count - e;
  }
  return static_cast<std::size_t>(p - text);
}

}  // namespace detail

std::string VrmlLineBreak;
char DecimalSeparator = LocaleDecimalSeparator();
int VrmlPrecision = 2;

namespace detail {

char CurrentDecimalSeparator() {
  return tSeparatorOverride != '\0' ? tSeparatorOverride : DecimalSeparator;
}

int CurrentPrecision() { return std::clamp(VrmlPrecision, 1, 17); }

ScopedFullStop::ScopedFullStop() : saved_(tSeparatorOverride) { tSeparatorOverride = '.'; }
ScopedFullStop::~ScopedFullStop() { tSeparatorOverride = saved_; }

std::size_t WriteShort(char* const text, double value, char separator, int precision) {
  const std::size_t length = WritePlain(text, value, separator, precision);
  // Only a literal full stop counts: under another separator the zero stays.
  if (length < 2 || text[0] != '0' || text[1] != '.') return length;
  std::memmove(text, text + 1, length - 1);
  return length - 1;
}

std::size_t WriteInt(char* const text, std::int32_t value) {
  return static_cast<std::size_t>(std::to_chars(text, text + 12, value).ptr - text);
}

}  // namespace detail

std::string FormatPlain(double value) {
  char text[detail::kMaxNumberLength];
  return {text, detail::WritePlain(text, value, detail::CurrentDecimalSeparator(),
                                   detail::CurrentPrecision())};
}

std::string FloatToVrml(double value) {
  char text[detail::kMaxNumberLength];
  return {text, detail::WriteShort(text, value, detail::CurrentDecimalSeparator(),
                                   detail::CurrentPrecision())};
}

}  // namespace KelVrmlA
