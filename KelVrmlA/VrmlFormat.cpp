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
  // 10^(e-1) <= 2^binaryExponent <= magnitude, so the exponent is e or e + 1.
  int exponent = static_cast<int>(std::floor(binaryExponent * 0.30102999566398120)) + 1;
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

void AppendDigits(std::string& out, const char* digits, int count) {
  out.append(digits, static_cast<std::size_t>(count));
}

}  // namespace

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

void AppendPlain(std::string& out, double value, char separator, int precision) {
  if (value == 0) {
    out += '0';
    return;
  }
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  const double magnitude = std::fabs(value);
  Rounded rounded;
  if (!RoundFast(magnitude, precision, rounded)) rounded = RoundExact(magnitude, precision);

  std::uint64_t n = rounded.digits;
  while (n % 10 == 0) n /= 10;  // n is never 0 here
  char digits[20];
  const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  const int e = rounded.exponent;

  char text[48];
  int length = 0;
  if (value < 0) text[length++] = '-';
  if (e > precision || e < -3) {
    text[length++] = digits[0];
    if (count > 1) {
      text[length++] = separator;
      std::memcpy(text + length, digits + 1, static_cast<std::size_t>(count - 1));
      length += count - 1;
    }
    text[length++] = 'E';
    length = static_cast<int>(std::to_chars(text + length, text + sizeof text, e - 1).ptr - text);
  } else if (e <= 0) {
    text[length++] = '0';
    text[length++] = separator;
    for (int i = 0; i < -e; ++i) text[length++] = '0';
    std::memcpy(text + length, digits, static_cast<std::size_t>(count));
    length += count;
  } else if (count <= e) {
    std::memcpy(text + length, digits, static_cast<std::size_t>(count));
    length += count;
    for (int i = count; i < e; ++i) text[length++] = '0';
  } else {
    std::memcpy(text + length, digits, static_cast<std::size_t>(e));
    length += e;
    text[length++] = separator;
    std::memcpy(text + length, digits + e, static_cast<std::size_t>(count - e));
    length += count - e;
  }
  AppendDigits(out, text, length);
}

void AppendShort(std::string& out, double value, char separator, int precision) {
  const std::size_t start = out.size();
  AppendPlain(out, value, separator, precision);
  // Only a literal full stop counts: under another separator the zero stays.
  if (out.size() - start >= 2 && out[start] == '0' && out[start + 1] == '.') out.erase(start, 1);
}

void AppendInt(std::string& out, std::int32_t value) {
  char text[12];
  AppendDigits(out, text, static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text));
}

}  // namespace detail

std::string FormatPlain(double value) {
  std::string text;
  detail::AppendPlain(text, value, detail::CurrentDecimalSeparator(), detail::CurrentPrecision());
  return text;
}

std::string FloatToVrml(double value) {
  std::string text;
  detail::AppendShort(text, value, detail::CurrentDecimalSeparator(), detail::CurrentPrecision());
  return text;
}

}  // namespace KelVrmlA
