// The long run of the formatter's differential test:
//   format_exactness [RANDOM_COUNT]   (default 10,000,000 per precision)
// compares the plain form at precisions 2 and 6 with the exact reference on
// random bit patterns, everyday decimals and the neighbours of every tie.
#include <cstdio>
#include <cstdlib>
#include <random>

#include "FormatReference.h"
#include "KelVrmlA/KelVrmlA.h"

int main(int argc, char** argv) {
  const long randomCount = argc > 1 ? std::atol(argv[1]) : 10000000;
  std::mt19937_64 random(12345);
  long checked = 0, differences = 0;
  for (int precision : {2, 6}) {
    KelVrmlA::VrmlPrecision = precision;
    auto check = [&](double v) {
      ++checked;
      const std::string fast = KelVrmlA::FormatPlain(v);
      const std::string exact = FormatReference::Plain(v, precision);
      if (fast != exact && ++differences <= 20)
        std::printf("difference at precision %d: %a gives %s, exact %s\n", precision, v, fast.c_str(), exact.c_str());
    };
    for (double v : FormatReference::TieNeighbours(precision, 1)) check(v);
    for (long i = 0; i < randomCount; ++i) check(FormatReference::RandomInput(random));
  }
  std::printf("%ld doubles checked, %ld differences\n", checked, differences);
  return differences == 0 ? 0 : 1;
}
