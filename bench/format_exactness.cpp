// The long run of the formatter's differential test:
//   format_exactness [MANTISSAS_PER_POWER] [RANDOM_COUNT]
// compares the plain and short forms at every precision with the exact
// reference on the neighbours of the ties m.5 x 10^k (every mantissa m up to
// MANTISSAS_PER_POWER of them, else that many at random; default 200,000)
// and on RANDOM_COUNT random bit patterns and everyday decimals (default
// 5,000,000), and prints per precision the values checked and differences.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

#include "FormatReference.h"
#include "KelVrmlA/KelVrmlA.h"
#include "numbers/NumberText.h"

using KelVrmlA::detail::kMaxNumberLength;

int main(int argc, char** argv) {
  const long mantissasPerPower = argc > 1 ? std::atol(argv[1]) : 200000;
  const long randomCount = argc > 2 ? std::atol(argv[2]) : 5000000;
  std::mt19937_64 random(12345);
  long totalDifferences = 0;
  std::printf("precision   tie neighbours  differences      random  differences\n");
  for (int precision = 1; precision <= 17; ++precision) {
    long checked = 0, differences = 0;
    auto check = [&](double v) {
      char exact[64], text[kMaxNumberLength];
      const std::string_view plain(exact, FormatReference::WritePlain(exact, v, precision));
      const std::string_view shortForm = plain.starts_with("0.") ? plain.substr(1) : plain;
      ++checked;
      const std::string_view fastPlain(text, KelVrmlA::detail::WritePlain(text, v, '.', precision));
      bool same = fastPlain == plain;
      if (same)
        same = std::string_view(text, KelVrmlA::detail::WriteShort(text, v, '.', precision)) == shortForm;
      if (!same && ++differences + totalDifferences <= 20)
        std::printf("difference at precision %d: %a gives %.*s, exact %.*s\n", precision, v,
                    static_cast<int>(fastPlain.size()), fastPlain.data(), static_cast<int>(plain.size()),
                    plain.data());
    };
    for (double v : FormatReference::TieNeighbours(precision, mantissasPerPower, random)) check(v);
    const long tieChecked = checked, tieDifferences = differences;
    for (long i = 0; i < randomCount; ++i) check(FormatReference::RandomInput(random));
    std::printf("%9d %16ld %12ld %11ld %12ld\n", precision, tieChecked, tieDifferences,
                checked - tieChecked, differences - tieDifferences);
    std::fflush(stdout);
    totalDifferences += differences;
  }
  std::printf("%ld differences in all\n", totalDifferences);
  return totalDifferences == 0 ? 0 : 1;
}
