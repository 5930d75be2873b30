// The number forms against the formatter before its rewrite (kept below as
// the "before" peer), std::to_chars and snprintf, all in the same run, on
// wave heights, uniform values in -1000..1000, a mix with small values and a
// face set's indices; and a long vector list written whole.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"

using namespace KelVrmlA;

namespace {

// The formatter as it was before the rewrite, kept verbatim as the "before"
// peer measured in the same run.
namespace before {

// 10^k for k in [kMinPow, kMaxPow], each the Real nearest to it. Doubles
// serve the fast path; the longer mantissa of long double decides most of
// the values that doubles cannot.
constexpr int kMinPow = -300;
constexpr int kMaxPow = 310;

template <class Real>
struct Pow10Table {
  std::array<Real, kMaxPow - kMinPow + 1> values{};
  Pow10Table() {
    char text[16];
    for (int k = kMinPow; k <= kMaxPow; ++k) {
      std::snprintf(text, sizeof text, "1e%d", k);
      Real& value = values[static_cast<std::size_t>(k - kMinPow)];
      if constexpr (std::is_same_v<Real, double>)
        value = std::strtod(text, nullptr);
      else
        value = std::strtold(text, nullptr);
    }
  }
  Real operator[](int k) const { return values[static_cast<std::size_t>(k - kMinPow)]; }
};

const Pow10Table<double> kPow10;
const Pow10Table<long double> kLongPow10;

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
  // so the decimal exponent is e or e + 1. Chosen by a comparison rather than
  // a branch: mixed inputs would mispredict it. Near a power of ten the
  // comparison may pick the neighbour; the rounding below lands on the same
  // digits either way.
  int exponent = ((binaryExponent * 78913) >> 18) + 1;
  exponent += static_cast<int>(magnitude >= kPow10[exponent]);
  const double upper = static_cast<double>(kIntPow10[static_cast<std::size_t>(precision)]);
  const double scaled = magnitude * kPow10[precision - exponent];
  // scaled < 10^13, so signed conversions, which are single instructions.
  auto whole = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  // Within the margin the rounding error, or the 18-digit expansion, could
  // decide the other way.
  const double margin = scaled * 4.5e-16 + 1e-18 * upper;
  bool roundUp = fraction > 0.5;
  if (std::fabs(fraction - 0.5) <= margin) {
    // Ties such as 0.125 and values just beside them land here. A longer
    // mantissa usually decides. The 18-digit expansion rounds up from half a
    // unit of its last digit below one half, so that is where the line is.
    const long double longScaled = magnitude * kLongPow10[precision - exponent];
    whole = static_cast<std::int64_t>(longScaled);
    const long double longFraction = longScaled - static_cast<long double>(whole);
    const long double line = 0.5L - 0.5e-18L * upper;
    const long double longMargin = longScaled * 2 * std::numeric_limits<long double>::epsilon();
    if (std::fabs(longFraction - line) <= longMargin) return false;
    roundUp = longFraction > line;
  }
  auto n = static_cast<std::uint64_t>(whole + static_cast<std::int64_t>(roundUp));
  if (n >= kIntPow10[static_cast<std::size_t>(precision)]) {  // 9.96 -> 10
    n /= 10;
    ++exponent;
  }
  result = {n, exponent};
  return true;
}

// Digits kept as bytes in one 64-bit word, the first digit in the lowest
// byte: up to 8 digits, written with single 8-byte stores. (Digits stored
// byte by byte and then copied with a wide load would stall the CPU.)
struct PackedDigits {
  std::uint64_t bytes;
  // Writes digits [from, from + count) at p; may write up to 8 bytes.
  void Put(char* p, int from) const {
    const std::uint64_t rest = bytes >> (8 * from);
    std::memcpy(p, &rest, 8);
  }
};

// Longer digit runs (precision above 8), right-aligned in a buffer.
struct BufferedDigits {
  const char* first;
  // May write up to 17 bytes.
  void Put(char* p, int from) const { std::memcpy(p, first + from, 17); }
};

// Lays out the digits (count of them, the value 0.d1d2... x 10^e) at p in
// fixed or scientific notation and returns the end. Without leadingZero a
// fraction is written ".05" instead of "0.05".
template <class Digits>
char* Layout(char* p, const Digits& digits, int count, int e, char separator, int precision,
             bool leadingZero) {
  if (e > precision || e < -3) {
    digits.Put(p, 0);
    ++p;
    if (count > 1) {
      *p++ = separator;
      digits.Put(p, 1);
      p += count - 1;
    }
    *p++ = 'E';
    int power = e - 1;
    *p = '-';
    p += static_cast<int>(power < 0);
    power = power < 0 ? -power : power;
    if (power >= 100) *p++ = static_cast<char>('0' + power / 100);
    if (power >= 10) *p++ = static_cast<char>('0' + power / 10 % 10);
    *p++ = static_cast<char>('0' + power % 10);
  } else if (e <= 0) {
    *p = '0';
    p += static_cast<int>(leadingZero);
    *p++ = separator;
    std::memcpy(p, "0000", 4);
    p += -e;
    digits.Put(p, 0);
    p += count;
  } else if (count <= e) {
    digits.Put(p, 0);
    p += count;
    std::memset(p, '0', 17);
    p += e - count;
  } else {
    digits.Put(p, 0);
    p += e;
    *p++ = separator;
    digits.Put(p, e);
    p += count - e;
  }
  return p;
}

// The plain form, or the short form when shortForm is set: the short form
// drops the zero of a text that begins with "0." (a literal full stop, so
// under another separator the zero stays; a negative value keeps it).
std::size_t WriteNumber(char* const text, double value, char separator, int precision,
                        bool shortForm) {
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

  char* p = text;
  *p = '-';
  p += static_cast<int>(value < 0);
  const bool leadingZero = !(shortForm && separator == '.' && value > 0);
  int count = 0;
  if (precision <= 8) {
    auto n = static_cast<std::uint32_t>(rounded.digits);  // 32-bit division is cheaper
    while (n % 10 == 0) n /= 10;  // n is never 0 here
    std::uint64_t bytes = 0;
    if (n < 100) {  // two digits at most: the everyday case
      count = 1 + static_cast<int>(n >= 10);
      bytes = n >= 10 ? ('0' + n / 10) | (('0' + n % 10) << 8) : '0' + n;
    } else {
      do {
        bytes = (bytes << 8) | ('0' + n % 10);
        n /= 10;
        ++count;
      } while (n != 0);
    }
    p = Layout(p, PackedDigits{bytes}, count, rounded.exponent, separator, precision, leadingZero);
  } else {
    std::uint64_t n = rounded.digits;
    while (n % 10 == 0) n /= 10;
    char buffer[40];
    char* first = buffer + 20;
    do {
      *--first = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    count = static_cast<int>(buffer + 20 - first);
    p = Layout(p, BufferedDigits{first}, count, rounded.exponent, separator, precision, leadingZero);
  }
  return static_cast<std::size_t>(p - text);
}

std::size_t WriteInt(char* const text, std::int32_t value) {
  // Indexes are mostly small: count the digits, then fill them in from the
  // end two at a time.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* p = text;
  *p = '-';
  p += static_cast<int>(value < 0);
  std::uint32_t n = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  int digits = 1;
  for (std::uint32_t limit = 10; digits < 10 && n >= limit; limit *= 10) ++digits;
  char* end = p + digits;
  while (n >= 100) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10)
    std::memcpy(end - 2, kPairs + 2 * n, 2);
  else
    end[-1] = static_cast<char>('0' + n);
  return static_cast<std::size_t>(p + digits - text);
}

}  // namespace before

// Heights of a radial wave on a grid, the values of a typical elevation grid.
const std::vector<double>& WaveHeights() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    for (int i = 0; i < 200; ++i)
      for (int j = 0; j < 200; ++j) {
        const double x = i * 0.2 - 20, z = j * 0.2 - 20;
        const double r = std::sqrt(x * x + z * z);
        v.push_back(r == 0 ? 12.5 : 25 * std::sin(r / 2) / r);
      }
    return v;
  }();
  return values;
}

const std::vector<double>& Uniform() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-1000, 1000);
    for (int i = 0; i < 40000; ++i) v.push_back(wide(random));
    return v;
  }();
  return values;
}

// The earlier benchmark's mix: wave heights, uniform values in -1000..1000
// and small values near zero, in equal parts.
const std::vector<double>& Mixed() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-1000, 1000), small(-0.01, 0.01);
    for (int i = -100; i < 100; ++i)
      for (int j = -50; j < 50; ++j) {
        const double r = std::sqrt(double(i * i + j * j)) / 5;
        v.push_back(r == 0 ? 25 * std::sin(0.5) : 25 * std::sin(r / 2) / r);
        v.push_back(wide(random));
        v.push_back(small(random));
      }
    return v;
  }();
  return values;
}

// coordIndex of a 200 x 200 quad grid: four corners and -1 per face.
const std::vector<std::int32_t>& Indices() {
  static const std::vector<std::int32_t> values = [] {
    std::vector<std::int32_t> v;
    const int side = 201;
    for (int i = 0; i < 200; ++i)
      for (int j = 0; j < 200; ++j) {
        const int corner = i * side + j;
        for (int index : {corner, corner + 1, corner + side + 1, corner + side, -1}) v.push_back(index);
      }
    return v;
  }();
  return values;
}

using FloatWriter = std::size_t (*)(char*, double, char, int);
using IntWriter = std::size_t (*)(char*, std::int32_t);

std::size_t BeforePlain(char* text, double v, char separator, int precision) {
  return before::WriteNumber(text, v, separator, precision, false);
}
std::size_t BeforeShort(char* text, double v, char separator, int precision) {
  return before::WriteNumber(text, v, separator, precision, true);
}
std::size_t ToChars(char* text, double v, char, int precision) {
  return static_cast<std::size_t>(
      std::to_chars(text, text + detail::kMaxNumberLength, v, std::chars_format::general, precision).ptr - text);
}
std::size_t Snprintf(char* text, double v, char, int precision) {
  return static_cast<std::size_t>(std::snprintf(text, detail::kMaxNumberLength, "%.*g", precision, v));
}
std::size_t IntToChars(char* text, std::int32_t v) {
  return static_cast<std::size_t>(std::to_chars(text, text + detail::kMaxNumberLength, v).ptr - text);
}

// Numbers written one after another into a buffer, as a writer does.
void Floats(benchmark::State& state, FloatWriter write, const std::vector<double>& (*inputs)(), int precision) {
  const std::vector<double>& values = inputs();
  std::vector<char> out(values.size() * detail::kMaxNumberLength);
  for (auto _ : state) {
    char* p = out.data();
    for (double v : values) p += write(p, v, '.', precision);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void Ints(benchmark::State& state, IntWriter write) {
  const std::vector<std::int32_t>& values = Indices();
  std::vector<char> out(values.size() * detail::kMaxNumberLength);
  for (auto _ : state) {
    char* p = out.data();
    for (std::int32_t v : values) p += write(p, v);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

BENCHMARK_CAPTURE(Floats, Wave_Plain2_Before, BeforePlain, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Wave_Plain2_After, detail::WritePlain, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Wave_Short2_Before, BeforeShort, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Wave_Short2_After, detail::WriteShort, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Wave_ToChars2, ToChars, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Wave_Snprintf2, Snprintf, WaveHeights, 2);
BENCHMARK_CAPTURE(Floats, Uniform_Plain2_Before, BeforePlain, Uniform, 2);
BENCHMARK_CAPTURE(Floats, Uniform_Plain2_After, detail::WritePlain, Uniform, 2);
BENCHMARK_CAPTURE(Floats, Uniform_ToChars2, ToChars, Uniform, 2);
BENCHMARK_CAPTURE(Floats, Uniform_Snprintf2, Snprintf, Uniform, 2);
BENCHMARK_CAPTURE(Floats, Mixed_Plain2_Before, BeforePlain, Mixed, 2);
BENCHMARK_CAPTURE(Floats, Mixed_Plain2_After, detail::WritePlain, Mixed, 2);
BENCHMARK_CAPTURE(Floats, Wave_Plain6_Before, BeforePlain, WaveHeights, 6);
BENCHMARK_CAPTURE(Floats, Wave_Plain6_After, detail::WritePlain, WaveHeights, 6);
BENCHMARK_CAPTURE(Floats, Wave_ToChars6, ToChars, WaveHeights, 6);
BENCHMARK_CAPTURE(Floats, Uniform_Plain6_Before, BeforePlain, Uniform, 6);
BENCHMARK_CAPTURE(Floats, Uniform_Plain6_After, detail::WritePlain, Uniform, 6);
BENCHMARK_CAPTURE(Floats, Uniform_Plain12_Before, BeforePlain, Uniform, 12);
BENCHMARK_CAPTURE(Floats, Uniform_Plain12_After, detail::WritePlain, Uniform, 12);
BENCHMARK_CAPTURE(Ints, Indices_Before, before::WriteInt);
BENCHMARK_CAPTURE(Ints, Indices_After, detail::WriteInt);
BENCHMARK_CAPTURE(Ints, Indices_ToChars, IntToChars);

// GetText of a vector list: points per second, and linear in the count.
void VectorListText(benchmark::State& state) {
  TKelVrmlMFVec3F points;
  const auto count = static_cast<int>(state.range(0));
  points.Reserve(count);
  for (int i = 0; i < count; ++i) {
    const double x = (i % 1000) * 0.04 - 20, z = (i / 1000) * 0.04 - 20;
    const double r = std::sqrt(x * x + z * z);
    points.Add(x, r == 0 ? 12 : 25 * std::sin(r / 2) / r, z);
  }
  for (auto _ : state) benchmark::DoNotOptimize(points.GetText());
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(VectorListText)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
