#pragma once
// A slow, obviously exact plain form to compare the fast formatter with,
// and the inputs that stress it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace FormatReference {

// printf's %.17e gives the 18 significant digits correctly rounded; they are
// then rounded half away from zero to `precision` digits by hand. Writes at
// `out` (64 bytes of room) and returns the length; plain char arrays keep it
// quick enough for millions of values in a sanitizer build.
inline std::size_t WritePlain(char* out, double v, int precision) {
  if (v == 0) return static_cast<std::size_t>(std::sprintf(out, "0"));
  if (std::isnan(v)) return static_cast<std::size_t>(std::sprintf(out, "NAN"));
  if (std::isinf(v)) return static_cast<std::size_t>(std::sprintf(out, v < 0 ? "-INF" : "INF"));
  char text[64];
  std::snprintf(text, sizeof text, "%.17e", std::fabs(v));
  char digits[18];  // the 18 digits, without the point
  digits[0] = text[0];
  std::memcpy(digits + 1, text + 2, 17);
  int e = std::atoi(std::strchr(text, 'e') + 1) + 1;  // value = 0.digits x 10^e
  char kept[18];
  std::memcpy(kept, digits, 18);
  if (digits[precision] >= '5') {
    int i = precision - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i < 0) {
      kept[0] = '1';
      ++e;
    } else {
      ++kept[i];
    }
  }
  int count = precision;
  while (count > 1 && kept[count - 1] == '0') --count;

  char* p = out;
  if (v < 0) *p++ = '-';
  auto put = [&p](const char* from, int n) {
    for (int i = 0; i < n; ++i) *p++ = from[i];
  };
  if (e > precision || e < -3) {
    *p++ = kept[0];
    if (count > 1) {
      *p++ = '.';
      put(kept + 1, count - 1);
    }
    p += std::sprintf(p, "E%d", e - 1);
  } else if (e <= 0) {
    put("0.000", 2 - e);
    put(kept, count);
  } else if (count <= e) {
    put(kept, count);
    put("00000000000000000", e - count);
  } else {
    put(kept, e);
    *p++ = '.';
    put(kept + e, count - e);
  }
  return static_cast<std::size_t>(p - out);
}

inline std::string Plain(double v, int precision) {
  char text[64];
  return {text, WritePlain(text, v, precision)};
}

// Doubles next to the ties m.5 x 10^k of the given precision, for k in
// -10..10: the nearest double and two neighbours on each side. Every mantissa
// m while there are at most `mantissasPerPower` of them, else that many
// drawn at random for each k.
inline std::vector<double> TieNeighbours(int precision, long mantissasPerPower, std::mt19937_64& random) {
  std::vector<double> values;
  long long first = 1;
  for (int i = 1; i < precision; ++i) first *= 10;
  const long long count = first * 9;
  std::uniform_int_distribution<long long> drawn(first, first * 10 - 1);
  const bool every = count <= mantissasPerPower;
  for (int k = -10; k <= 10; ++k) {
    for (long long i = 0; i < (every ? count : mantissasPerPower); ++i) {
      const long long m = every ? first + i : drawn(random);
      char text[64];
      std::snprintf(text, sizeof text, "%lld5e%d", m, k - 1);
      double tie = std::strtod(text, nullptr);
      double down = tie, up = tie;
      values.push_back(tie);
      for (int step = 0; step < 2; ++step) {
        down = std::nextafter(down, 0.0);
        up = std::nextafter(up, INFINITY);
        values.push_back(down);
        values.push_back(up);
      }
    }
  }
  return values;
}

// Random bit patterns, and decimals of everyday sizes.
inline double RandomInput(std::mt19937_64& random) {
  switch (random() % 3) {
    case 0: {
      const std::uint64_t bits = random();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case 1:
      return std::uniform_real_distribution<double>(-1000, 1000)(random);
    default: {
      // A short decimal such as 12.35 or 0.0045, the kind people type.
      const auto digits = static_cast<long>(random() % 100000);
      const int scale = static_cast<int>(random() % 12) - 8;
      char text[64];
      std::snprintf(text, sizeof text, "%lde%d", digits, scale);
      return std::strtod(text, nullptr) * (random() % 2 ? 1 : -1);
    }
  }
}

}  // namespace FormatReference
