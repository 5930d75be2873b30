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
// then rounded half away from zero to `precision` digits by hand.
inline std::string Plain(double v, int precision) {
  if (v == 0) return "0";
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  char text[64];
  std::snprintf(text, sizeof text, "%.17e", std::fabs(v));
  std::string digits = std::string(1, text[0]) + std::string(text + 2, 17);
  int e = std::atoi(std::strchr(text, 'e') + 1) + 1;  // value = 0.digits x 10^e
  std::string kept = digits.substr(0, static_cast<std::size_t>(precision));
  if (digits[static_cast<std::size_t>(precision)] >= '5') {
    int i = precision - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      kept.assign(static_cast<std::size_t>(precision), '0');
      kept[0] = '1';
      ++e;
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();

  std::string out = v < 0 ? "-" : "";
  const int count = static_cast<int>(kept.size());
  if (e > precision || e < -3) {
    out += kept[0];
    if (count > 1) out.append(".").append(kept, 1);
    out.append("E").append(std::to_string(e - 1));
  } else if (e <= 0) {
    out.append("0.").append(static_cast<std::size_t>(-e), '0').append(kept);
  } else if (count <= e) {
    out.append(kept).append(static_cast<std::size_t>(e - count), '0');
  } else {
    out.append(kept, 0, static_cast<std::size_t>(e)).append(".").append(kept, static_cast<std::size_t>(e));
  }
  return out;
}

// Doubles next to every tie m.5 x 10^k of the given precision, for k in
// -10..10: the nearest double and two neighbours on each side. With many
// mantissas (precision 6) every `stride`-th one is taken.
inline std::vector<double> TieNeighbours(int precision, int stride) {
  std::vector<double> values;
  const long first = static_cast<long>(std::pow(10, precision - 1));
  const long last = first * 10;
  for (int k = -10; k <= 10; ++k) {
    for (long m = first; m < last; m += stride) {
      char text[64];
      std::snprintf(text, sizeof text, "%ld5e%d", m, k - 1);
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
