// The float-exact precision against a reference built from std::to_chars:
//   float32_exact_check [THREADS] [STRIDE] [RANDOM_DOUBLES]
// checks the plain and short forms of every float bit pattern (every
// STRIDE-th one; default 1, all 2^32), split over THREADS threads (default
// 2), then RANDOM_DOUBLES random doubles per thread (default 20,000,000):
// ones beside the halfway points between floats, beyond float range and
// below its least value. Prints the count checked and the differences.
#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FormatReference.h"
#include "KelVrmlA/KelVrmlA.h"
#include "numbers/NumberText.h"

namespace {

// value = 0.digits x 10^e, laid out as the library lays out a precision of
// as many digits as there are: scientific beyond them or below 10^-4.
std::string Layout(bool negative, std::string_view digits, int e, bool shortForm) {
  std::string text = negative ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (e > count || e < -3) {
    text += digits[0];
    if (count > 1) (text += '.') += digits.substr(1);
    text += "E" + std::to_string(e - 1);
  } else if (e <= 0) {
    text += shortForm && !negative ? "." : "0.";
    text.append(static_cast<std::size_t>(-e), '0');
    text += digits;
  } else if (count <= e) {
    text += digits;
    text.append(static_cast<std::size_t>(e - count), '0');
  } else {
    (text += digits.substr(0, static_cast<std::size_t>(e))) += '.';
    text += digits.substr(static_cast<std::size_t>(e));
  }
  return text;
}

// The expected plain and short texts of `value` at the float-exact precision.
void Expected(double value, std::string& plain, std::string& shortForm) {
  const auto single = static_cast<float>(value);
  if (std::isnan(value)) {
    plain = shortForm = "NAN";
    return;
  }
  if (value == 0) {
    plain = shortForm = "0";
    return;
  }
  if (std::isinf(value)) {
    plain = shortForm = value < 0 ? "-INF" : "INF";
    return;
  }
  if (single == 0) {  // nearer zero than any float
    plain = shortForm = value < 0 ? "-0" : "0";
    return;
  }
  if (std::isinf(single)) {  // beyond float range: nine digits of the double
    plain = FormatReference::Plain(value, 9);
    shortForm = plain;
    return;
  }
  char text[32];
  const char* const end = std::to_chars(text, text + sizeof text, std::fabs(single), std::chars_format::scientific).ptr;
  std::string digits;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
  plain = Layout(value < 0, digits, exponent + 1, false);
  shortForm = Layout(value < 0, digits, exponent + 1, true);
}

struct Tally {
  std::uint64_t checked = 0;
  std::uint64_t differences = 0;
};

std::mutex printing;
std::atomic<int> printed{0};

void Check(const KelVrmlA::detail::RealForm& form, double value, Tally& tally) {
  std::string plain, shortForm;
  Expected(value, plain, shortForm);
  char text[KelVrmlA::detail::kMaxNumberLength];
  const std::string_view gotPlain(text, static_cast<std::size_t>(form.Plain(text, value) - text));
  bool same = gotPlain == plain;
  std::string got(gotPlain);
  if (same) {
    const std::string_view gotShort(text, static_cast<std::size_t>(form.Short(text, value) - text));
    same = gotShort == shortForm;
    got = gotShort;
  }
  ++tally.checked;
  if (!same) {
    ++tally.differences;
    if (printed++ < 20) {
      const std::lock_guard<std::mutex> lock(printing);
      std::printf("difference at %a (%.9g): gives %s, expected %s / %s\n", value, value, got.c_str(),
                  plain.c_str(), shortForm.c_str());
    }
  }
}

// Doubles that stress the conversion to float and the ranges around it.
double RandomDouble(std::mt19937_64& random) {
  const std::uint64_t r = random();
  switch (r % 4) {
    case 0: {  // beside a halfway point between two floats
      const auto bits = static_cast<std::uint32_t>(random()) & 0x7F7FFFFFu;
      const double f = std::bit_cast<float>(bits);
      const double next = std::nextafter(std::bit_cast<float>(bits), INFINITY);
      double v = f + (next - f) / 2;
      for (int i = static_cast<int>(r >> 8 & 3); i > 0; --i) v = std::nextafter(v, r >> 10 & 1 ? INFINITY : 0.0);
      return r >> 11 & 1 ? -v : v;
    }
    case 1:  // beyond float range
      return std::ldexp(1 + static_cast<double>(random() >> 11) * 0x1p-53, 127 + static_cast<int>(r >> 8 & 1023)) *
             (r >> 20 & 1 ? -1 : 1);
    case 2:  // below the least float, or next to it
      return std::ldexp(1 + static_cast<double>(random() >> 11) * 0x1p-53, -155 + static_cast<int>(r >> 8 & 7) -
                                                                                 static_cast<int>(r >> 11 & 511)) *
             (r >> 20 & 1 ? -1 : 1);
    default:  // any bit pattern
      return std::bit_cast<double>(random());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  const std::uint64_t stride = argc > 2 ? std::max(1L, std::atol(argv[2])) : 1;
  const long randomDoubles = argc > 3 ? std::atol(argv[3]) : 20000000;
  std::vector<Tally> floats(static_cast<std::size_t>(threads)), doubles(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      const KelVrmlA::detail::RealForm form(0, '.');
      const std::uint64_t total = 1ULL << 32;
      const std::uint64_t begin = total / static_cast<std::uint64_t>(threads) * static_cast<std::uint64_t>(t);
      const std::uint64_t end =
          t + 1 == threads ? total : total / static_cast<std::uint64_t>(threads) * static_cast<std::uint64_t>(t + 1);
      Tally& tally = floats[static_cast<std::size_t>(t)];
      for (std::uint64_t bits = begin; bits < end; bits += stride)
        Check(form, std::bit_cast<float>(static_cast<std::uint32_t>(bits)), tally);
      std::mt19937_64 random(static_cast<std::uint64_t>(t) + 1);
      for (long i = 0; i < randomDoubles; ++i) Check(form, RandomDouble(random), doubles[static_cast<std::size_t>(t)]);
    });
  for (std::thread& worker : workers) worker.join();
  Tally floatTotal, doubleTotal;
  for (int t = 0; t < threads; ++t) {
    floatTotal.checked += floats[static_cast<std::size_t>(t)].checked;
    floatTotal.differences += floats[static_cast<std::size_t>(t)].differences;
    doubleTotal.checked += doubles[static_cast<std::size_t>(t)].checked;
    doubleTotal.differences += doubles[static_cast<std::size_t>(t)].differences;
  }
  std::printf("floats:  %llu checked, %llu differences\n", static_cast<unsigned long long>(floatTotal.checked),
              static_cast<unsigned long long>(floatTotal.differences));
  std::printf("doubles: %llu checked, %llu differences\n", static_cast<unsigned long long>(doubleTotal.checked),
              static_cast<unsigned long long>(doubleTotal.differences));
  return floatTotal.differences + doubleTotal.differences == 0 ? 0 : 1;
}
