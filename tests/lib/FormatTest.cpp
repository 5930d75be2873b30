#include <algorithm>
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FormatReference.h"
#include "KelVrmlA/KelVrmlA.h"
#include "numbers/NumberText.h"

using namespace KelVrmlA;

namespace {

// Every test leaves the process settings as it found them.
class Format : public ::testing::Test {
 protected:
  void TearDown() override {
    DecimalSeparator = '.';
    VrmlLineBreak.clear();
  }
};

struct Worked {
  double value;
  const char* plain;
  const char* shortForm;
};

const Worked kWorked[] = {
    {0, "0", "0"},           {-0.0, "0", "0"},          {1, "1", "1"},
    {2, "2", "2"},           {0.5, "0.5", ".5"},        {-0.5, "-0.5", "-0.5"},
    {0.2, "0.2", ".2"},      {0.25, "0.25", ".25"},     {0.125, "0.13", ".13"},
    {0.625, "0.63", ".63"},  {1.25, "1.3", "1.3"},      {0.785398, "0.79", ".79"},
    {0.995, "0.99", ".99"},  {-1.5707963, "-1.6", "-1.6"}, {3.14159, "3.1", "3.1"},
    {9.96, "10", "10"},      {10, "10", "10"},          {50, "50", "50"},
    {99.4, "99", "99"},      {99.5, "1E2", "1E2"},      {150, "1.5E2", "1.5E2"},
    {1000, "1E3", "1E3"},    {12345, "1.2E4", "1.2E4"}, {0.0001, "0.0001", ".0001"},
    {0.00999, "0.01", ".01"}, {0.00001, "1E-5", "1E-5"}, {0.000001, "1E-6", "1E-6"},
    {-0.00001, "-1E-5", "-1E-5"},
    {std::numeric_limits<double>::infinity(), "INF", "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
    {std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
    {1e300, "1E300", "1E300"},  {4.9e-324, "4.9E-324", "4.9E-324"},
};

TEST_F(Format, WorkedValuesInBothForms) {
  for (const Worked& w : kWorked) {
    EXPECT_EQ(FormatPlain(w.value), w.plain) << w.value;
    EXPECT_EQ(FloatToVrml(w.value), w.shortForm) << w.value;
  }
}

TEST_F(Format, SeparatorAppliesToBothFormsAndKeepsTheZero) {
  DecimalSeparator = ',';
  EXPECT_EQ(FormatPlain(0.5), "0,5");
  EXPECT_EQ(FloatToVrml(0.5), "0,5");
  EXPECT_EQ(FloatToVrml(1.5), "1,5");
  EXPECT_EQ(FloatToVrml(150), "1,5E2");
}

// Every layout (scientific, below 1, digits on both sides of the separator,
// whole numbers up to 17 digits) at every precision: another separator
// changes the separator alone.
TEST_F(Format, AnotherSeparatorChangesOnlyTheSeparator) {
  const double values[] = {0.1,    -0.5,  0.000123456789012345, 3.14159265358979, -27.5,   123456789.123456789,
                           1e16 / 3, 9.87654321e15, 12345678901234567.0, 1e-7, 6.02e23, -2.5e-300};
  for (int precision = 0; precision <= 17; ++precision) {
    const detail::RealForm point(precision, '.'), comma(precision, ',');
    for (double v : values) {
      char text[detail::kMaxNumberLength];
      std::string expected(text, point.Plain(text, v));
      std::replace(expected.begin(), expected.end(), '.', ',');
      EXPECT_EQ(std::string(text, comma.Plain(text, v)), expected) << precision << " " << v;
      EXPECT_EQ(std::string(text, comma.Short(text, v)), expected) << precision << " " << v;
    }
  }
}

TEST_F(Format, PrecisionSetsTheSignificantDigits) {
  struct Case {
    int precision;
    double value;
    const char* plain;
  };
  const Case cases[] = {
      {6, 150, "150"},          {6, 151, "151"},           {6, 3.14159265, "3.14159"},
      {6, 0.785398163, "0.785398"}, {6, 1234567, "1.23457E6"}, {6, 999999.5, "1E6"},
      {6, 0.0001234565, "0.000123457"}, {6, 0.00001, "1E-5"}, {3, 0.1255, "0.126"},
      {1, 0.25, "0.3"},         {1, 15, "2E1"},            {-1, 15, "2E1"},  // below 1 counts as 1
      {17, 0.1, "0.10000000000000001"}, {40, 0.1, "0.10000000000000001"},  // above 17 as 17
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPlain(c.value, c.precision), c.plain) << c.precision << " " << c.value;
  }
}

TEST_F(Format, IntegersHaveNoGroupingOrPadding) {
  TKelVRMLMFInt32 list;
  for (int v : {0, 7, -1, 10, 99, 100, -4096, 1000000000, 999999999, 2147483647, -2147483647 - 1})
    list.Add(v);
  EXPECT_EQ(list.GetText(),
            "[0,7,-1,10,99,100,-4096,1000000000,999999999,2147483647,-2147483648]");
}

// Every index below two million (the formatter switches method at each power
// of ten up to a million), both signs, and the extremes, against to_chars.
TEST_F(Format, IntegersAgreeWithToChars) {
  char text[detail::kMaxNumberLength], expected[16];
  auto check = [&](std::int32_t v) {
    if (HasFailure()) return;
    const auto end = std::to_chars(expected, expected + sizeof expected, v).ptr;
    ASSERT_EQ(std::string_view(text, detail::WriteInt(text, v)), std::string_view(expected, end)) << v;
  };
  for (std::int32_t v = 0; v < 2000000; ++v) check(v);
  std::mt19937 random(4);
  for (int i = 0; i < 100000; ++i) check(static_cast<std::int32_t>(random()));
  for (std::int32_t v : {-1, -9, -10, -99999, -1000000, 9999999, 10000000, 99999999, 100000000,
                         999999999, 1000000000, 2147483647, -2147483647 - 1})
    check(v);
}

// Integer lists, four at a time or not, with every digit count, both signs,
// the extremes and runs of large values among small ones.
TEST_F(Format, IntegerListsAgreeWithToChars) {
  std::vector<std::int32_t> values;
  for (std::int32_t v = -1000; v <= 1000; ++v) values.push_back(v);
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i)
    values.push_back(static_cast<std::int32_t>(random()) >> (random() % 32));  // every magnitude
  for (std::int32_t power = 1; power <= 100000000; power *= 10)
    values.insert(values.end(), {power - 1, power, -power, 1 - power, 3, 2, 1, 0});
  values.insert(values.end(), {2147483647, -2147483647 - 1, 0, 1, 2, 3, 4, 5, 6, 7});
  std::string expected;
  for (std::int32_t v : values) {
    char text[16];
    expected += expected.empty() ? "" : ",";
    expected.append(text, std::to_chars(text, text + sizeof text, v).ptr);
  }
  std::vector<char> list(values.size() * detail::kMaxIntItem);
  for (bool fourWide : {false, true})
    EXPECT_EQ(std::string(list.data(), detail::WriteInts(list.data(), values.data(), values.size(), ',', false, fourWide)),
              expected)
        << "four wide " << fourWide;
}

// The fast formatter against the simple exact reference at every precision,
// in both forms: random bit patterns, everyday decimals, and the doubles next
// to ties, where the fast path's safety margins decide. format_exactness is
// the long run of the same.
TEST_F(Format, AgreesWithTheExactReferenceAtEveryPrecision) {
  std::mt19937_64 random(20261215);
  long checked = 0;
  char text[detail::kMaxNumberLength];
  char exact[64];
  for (int precision = 1; precision <= 17; ++precision) {
    auto check = [&](double v) {
      if (HasFailure()) return;  // one difference is enough to show
      const std::string_view plain(exact, FormatReference::WritePlain(exact, v, precision));
      // The short form drops the zero of a positive "0.".
      const std::string_view shortForm = plain.starts_with("0.") ? plain.substr(1) : plain;
      ASSERT_EQ(std::string_view(text, detail::WritePlain(text, v, '.', precision)), plain)
          << "precision " << precision << " value " << std::hexfloat << v;
      ASSERT_EQ(std::string_view(text, detail::WriteShort(text, v, '.', precision)), shortForm)
          << "precision " << precision << " value " << std::hexfloat << v;
      ++checked;
    };
    for (double v : FormatReference::TieNeighbours(precision, 600, random)) check(v);
    for (int i = 0; i < 20000; ++i) check(FormatReference::RandomInput(random));
  }
  if (!HasFailure()) {
    EXPECT_GT(checked, 1000000);
  }
}

// Beside powers of ten the decimal exponent guessed from the binary one is
// off by one, and the fast paths' tables end near 1e-280 and 1e280: every
// power of ten that a double reaches, its neighbours, and the extremes, at
// every precision.
TEST_F(Format, AgreesWithTheExactReferenceAtPowersOfTenAndExtremes) {
  std::vector<double> values = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(), 1e-280, 1e280, 9.999999999999999e22};
  for (int k = -323; k <= 308; ++k) {
    const double power = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    double down = power, up = power;
    values.push_back(power);
    for (int step = 0; step < 2; ++step) {
      down = std::nextafter(down, 0.0);
      up = std::nextafter(up, INFINITY);
      values.insert(values.end(), {down, up});
    }
  }
  char text[detail::kMaxNumberLength];
  char exact[64];
  for (int precision = 1; precision <= 17; ++precision) {
    for (double magnitude : values) {
      for (double v : {magnitude, -magnitude}) {
        const std::string_view plain(exact, FormatReference::WritePlain(exact, v, precision));
        ASSERT_EQ(std::string_view(text, detail::WritePlain(text, v, '.', precision)), plain)
            << "precision " << precision << " value " << std::hexfloat << v;
      }
    }
  }
}

}  // namespace

// The float-exact precision: the fewest digits that read back as the float
// a reader stores, in the library's number forms.
TEST_F(Format, Float32ExactWritesTheShortestTextOfTheFloat) {
  const Worked cases[] = {
      {0.1, "0.1", ".1"},
      {1000.5, "1000.5", "1000.5"},
      {1000, "1E3", "1E3"},
      {1.0 / 3, "0.33333334", ".33333334"},
      {16777217, "16777216", "16777216"},  // the float it is stored as
      {-2.5e-7, "-2.5E-7", "-2.5E-7"},
      {0, "0", "0"},
      {1e-50, "0", "0"},  // no float is nearer than zero
      // Powers of two, where the gap below is half the gap above, except at
      // the least normal exponent; the least normal float and its neighbours.
      {0x1p-126, "1.1754944E-38", "1.1754944E-38"},
      {0x1p-125, "2.3509887E-38", "2.3509887E-38"},
      {0x1p-20, "9.536743E-7", "9.536743E-7"},
      {0x1p24, "16777216", "16777216"},
      {0x1p25, "33554432", "33554432"},
      {0x1p127, "1.7014118E38", "1.7014118E38"},
      {3.4028234663852886e38, "3.4028235E38", "3.4028235E38"},  // the largest float
      // Subnormal floats.
      {0x1p-149, "1E-45", "1E-45"},
      {0x1.fffffcp-127, "1.1754942E-38", "1.1754942E-38"},
      {1e-38, "1E-38", "1E-38"},
      // Nine digits, in each layout.
      {12.01036548614502, "12.0103655", "12.0103655"},
      {102.39883422851562, "102.398834", "102.398834"},
      {-1014.9405517578125, "-1014.94055", "-1014.94055"},
      {111016376, "111016376", "111016376"},
      {1058052544, "1.05805254E9", "1.05805254E9"},
      {0.013944033533334732, "0.0139440335", ".0139440335"},
      // Floats just below a power of ten, whose shortest text is that power.
      {1e-5, "1E-5", "1E-5"},
      {1e-20, "1E-20", "1E-20"},
      {0.001, "0.001", ".001"},
      // Two shortest texts equally near: the even one.
      {2097152.25, "2097152.2", "2097152.2"},
      {2097152.75, "2097152.8", "2097152.8"},
      // Beyond float range: nine digits of the double.
      {1e39, "1E39", "1E39"},
      {-3.5e38, "-3.5E38", "-3.5E38"},
  };
  for (const Worked& w : cases) {
    EXPECT_EQ(FormatPlain(w.value, TVrmlWriteOptions::kFloat32Exact), w.plain) << w.value;
    EXPECT_EQ(FloatToVrml(w.value, TVrmlWriteOptions::kFloat32Exact), w.shortForm) << w.value;
  }
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-30, 30);
  // The digits of a text, without sign, point, leading zeros and exponent.
  auto digits = [](std::string_view t) {
    t = t.substr(0, t.find_first_of("eE"));
    std::string d;
    for (char c : t)
      if (c >= '0' && c <= '9') d += c;
    d.erase(0, d.find_first_not_of('0'));
    return d;
  };
  auto check = [&](double value) {
    const std::string text = FormatPlain(value, TVrmlWriteOptions::kFloat32Exact);
    float back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(back, static_cast<float>(value)) << text;
    // The digits of the float's shortest text, the nearest among equals.
    char shortest[32];
    const char* const end =
        std::to_chars(shortest, shortest + sizeof shortest, static_cast<float>(value), std::chars_format::scientific).ptr;
    ASSERT_EQ(digits(text), digits(std::string_view(shortest, static_cast<std::size_t>(end - shortest))))
        << std::hexfloat << value;
  };
  for (int i = 0; i < 100000 && !HasFailure(); ++i) check(std::ldexp(mantissa(random), exponent(random)));
  // Every kind of float, subnormal ones and powers of two included.
  for (int i = 0; i < 100000 && !HasFailure(); ++i) {
    const auto bits = static_cast<std::uint32_t>(random()) & 0x7F7FFFFFu;
    check(std::bit_cast<float>(bits));
  }
  for (int k = -149; k <= 127 && !HasFailure(); ++k) check(std::ldexp(1.0, k));
  for (int k = -45; k <= 38 && !HasFailure(); ++k) check(std::strtof(("1e" + std::to_string(k)).c_str(), nullptr));
}

// Long color lists at one and two digits take their texts from a table:
// every component writes as it does alone, ties and their neighbours, the
// ends of the range and what a color list refuses (written as 0) included,
// under both separators.
TEST_F(Format, LongColorListsWriteEachComponentAsItIsWrittenAlone) {
  std::vector<double> components;
  for (int k = 0; k <= 20000; ++k) components.push_back(k / 20000.0);
  for (double step : {10.0, 100.0})
    for (int n = 0; n <= static_cast<int>(step); ++n) {
      const double tie = (n + 0.5) / step;
      components.insert(components.end(), {std::nextafter(tie, 0.0), tie, std::nextafter(tie, 1.0)});
    }
  components.insert(components.end(), {0.1, std::nextafter(0.1, 0.0), 0.995, 0.9951, 1.0, std::nextafter(1.0, 2.0),
                                       -0.25, 1.5, std::numeric_limits<double>::quiet_NaN()});
  while (components.size() % 3 != 0) components.push_back(0.5);
  for (char separator : {'.', ','})
    for (int precision : {1, 2, 6}) {
      const detail::RealForm form(precision, separator);
      std::string expected;
      char one[detail::kMaxNumberLength];
      for (std::size_t i = 0; i < components.size(); ++i) {
        const double v = components[i] >= 0 && components[i] <= 1 ? components[i] : 0.0;
        expected += i == 0 ? "" : i % 3 == 0 ? "," : " ";
        expected.append(one, form.Short(one, v));
      }
      std::vector<char> list(components.size() * detail::RealForm::kMaxListItem);
      const char* end = form.ShortTriples(list.data(), components.data(), components.size() / 3, ',', false, true);
      ASSERT_EQ(std::string(static_cast<const char*>(list.data()), end), expected) << "precision " << precision << " separator " << separator;
    }
}

// Lists work out several numbers' digits before laying any down: each item
// is still written as it is alone, at every kind of precision, specials and
// the float-exact precision's nine-digit numbers among them.
TEST_F(Format, ListsWriteEachNumberAsItIsWrittenAlone) {
  std::vector<double> values;
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> wide(-2000, 2000);
  for (int i = 0; i < 3000; ++i) values.push_back(i % 5 == 0 ? wide(random) * 1e-7 : wide(random));
  values.insert(values.end(), {0.0, -0.0, 1e300, -1e-300, 5e-324, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), 9.5, 0.95, 1e8, 1.00000001,
                               static_cast<double>(std::nextafter(1e-30f, 1.0f)), static_cast<double>(16777215.0f)});
  // Ties and values that round up to the next power of ten, in groups of
  // their own and among others.
  for (double tie : {0.125, -0.125, 2.5, 99.5, 9.95, -0.0995, 0.00125, 1.05, 995.0, -0.00015})
    values.insert(values.end(), {tie, tie, tie, tie, 1.5, tie, 2.25, -3.5});
  while (values.size() % 3 != 0) values.push_back(0.25);
  for (char separator : {'.', ','})
    for (int precision : {TVrmlWriteOptions::kFloat32Exact, 1, 2, 3, 4, 6, 8, 12, 17})
      for (bool fourWide : {false, true}) {
        detail::RealForm form(precision, separator);
        if (fourWide && !form.fourWide) continue;  // not on this processor
        form.fourWide = fourWide;
        std::string singles, triples;
        char one[detail::kMaxNumberLength];
        for (std::size_t i = 0; i < values.size(); ++i) {
          singles += i == 0 ? "" : " ";
          triples += i == 0 ? "" : i % 3 == 0 ? "," : " ";
          const std::string text(one, form.Short(one, values[i]));
          singles += text;
          triples += text;
        }
        std::vector<char> list(values.size() * detail::RealForm::kMaxListItem);
        char* const start = list.data();
        const auto where = testing::Message() << "precision " << precision << " separator " << separator
                                              << " four wide " << fourWide;
        EXPECT_EQ(std::string(start, form.Shorts(start, values.data(), values.size(), ' ', false)), singles) << where;
        EXPECT_EQ(std::string(start, form.ShortTriples(start, values.data(), values.size() / 3, ',', false, false)),
                  triples)
            << where;
      }
}
