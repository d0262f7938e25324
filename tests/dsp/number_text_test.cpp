#include "dsp/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

struct FixedCase {
  Extended value;
  int decimals;
  const char* separator;
  const char* expected;
};

// Halves are rounded away from zero on the exact binary value: 0.125 is a
// true tie (printf would give 0.12), while 0.005L and 999.995L lie a hair
// below their decimals and round down. Rows this near a tie are written as
// their exact 80-bit values: a decimal literal rounds differently where long
// double is wider, and these rows are about the value, not the literal.
const FixedCase kFixedCases[] = {
    {0.125L, 2, ".", "0.13"},
    {-0.125L, 2, ".", "-0.13"},
    {0.375L, 2, ".", "0.38"},
    {2.5L, 0, ".", "3"},
    {0.5L, 0, ".", "1"},
    {0xa.3d70a3d70a3d70ap-11L, 2, ".", "0.00"},
    {0xa.3d70a3d70a3d7f6p-11L, 2, ".", "0.01"},
    {0.004L, 2, ".", "0.00"},
    {-0.004L, 2, ".", "0.00"},
    {9.999L, 2, ".", "10.00"},
    {0xf.9ffae147ae147aep+6L, 2, ".", "999.99"},
    {0xf.9ffae147ae14eb8p+6L, 2, ".", "1000.00"},
    {1600, 2, ".", "1600.00"},
    {3193.75L, 2, ".", "3193.75"},
    {-9990, 2, ".", "-9990.00"},
    {0, 3, ".", "0.000"},
    {1.28L, 3, ".", "1.280"},
    {1600.5L, 2, ",", "1600,50"},
    {-310, 2, ",", "-310,00"},
    {65.536L / 60, 2, ".", "1.09"},
    {1310.72L / 60, 2, ".", "21.85"},
    {12345678901234.5L, 1, ".", "12345678901234.5"},
    {0xc.1c94bd12dd2c57bp-2L, 14, ".", "3.02791114261280"},
    {0x8.8ab20c9a96e2e4ap+8L, 11, ".", "2186.69550481972"},
};

TEST(FormatFixed, RoundsHalvesAwayFromZeroOnTheExactValue) {
  for (const FixedCase& c : kFixedCases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.separator), c.expected)
        << "value " << static_cast<double>(c.value) << " with " << c.decimals << " decimals";
  }
}

// The exact decimal expansion printf gives, rounded half away from zero by
// hand: an independent reading of what FormatFixed must show.
std::string ReferenceFixed(Extended x, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.160Lf", std::fabs(x));
  std::string digits;
  int point = 0;
  for (const char* p = buffer; *p != '\0'; ++p) {
    if (*p == '.') {
      point = int(digits.size());
    } else {
      digits += *p;
    }
  }
  const std::size_t keep = std::size_t(point + decimals);
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    int i = int(keep) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      ++point;
    }
  }
  std::string whole = digits.substr(0, std::size_t(point));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  std::string text = whole;
  if (decimals > 0) text += "." + digits.substr(std::size_t(point));
  if (x < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, "-");
  return text;
}

// Every mantissa bit counts: values with all 64 bits set at magnitudes from
// far below the last decimal to far above, exact ties among them.
TEST(FormatFixed, AgreesWithTheExactDecimalExpansionAtEveryMagnitude) {
  std::mt19937_64 random(17);
  std::uniform_int_distribution<int> power(-90, 40);
  const int decimal_counts[] = {0, 1, 2, 3, 4, 9};
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random() | (std::uint64_t{1} << 63);
    // Some with their low bits cleared, so that the rounding meets exact halves.
    const std::uint64_t mantissa = i % 3 == 0 ? bits & ~((std::uint64_t{1} << (i % 64)) - 1) : bits;
    Extended x = std::ldexp(Extended(mantissa), power(random) - 63);
    if (i % 2 == 1) x = -x;
    const int decimals = decimal_counts[i % std::size(decimal_counts)];
    ASSERT_EQ(FormatFixed(x, decimals), ReferenceFixed(x, decimals))
        << std::hexfloat << x << " with " << decimals << " decimals";
  }
  for (const Extended x : {0.0L, -0.0L, 0.5L, -0.5L, 0.005L, 0.015L, 1e-4000L, 4e19L, -4e19L}) {
    for (const int decimals : decimal_counts) {
      EXPECT_EQ(FormatFixed(x, decimals), ReferenceFixed(x, decimals))
          << std::hexfloat << x << " with " << decimals << " decimals";
    }
  }
}

struct GeneralCase {
  Extended value;
  const char* separator;
  const char* expected;
};

const GeneralCase kGeneralCases[] = {
    {3200, ".", "3200"},
    {2.5L, ".", "2.5"},
    {-60, ".", "-60"},
    {0, ".", "0"},
    {3.125L * 0.8L, ".", "2.5"},
    {12.5L * 0.8L, ".", "10"},
    {8012.5L, ",", "8012,5"},
    {1.0L / 3, ".", "0.333333333333333"},
    {2.0L / 3, ".", "0.666666666666667"},
    {0.1L + 0.2L, ".", "0.3"},
    {999999999999999.0L, ".", "999999999999999"},
    {1e15L, ".", "1E15"},
    {1.5e20L, ",", "1,5E20"},
    {0.00001L, ".", "0.00001"},
    {0.000001L, ".", "1E-6"},
    {-0.0000025L, ".", "-2.5E-6"},
    {9999999999999995.0L, ".", "1E16"},
    // Near-ties in the 16th digit, whose 24-digit form reads 5 and zeros there:
    // only the exact binary value tells which way they go. The first five lie
    // a hair below the half (the first is 3.027911142612805, held as
    // 3.02791114261280499999999527), the next three a hair above (the first is
    // 2186.695504819715, held as 2186.69550481971500000000219), the last three
    // are exact halves. They are written as their exact 80-bit values: a
    // decimal literal rounds differently where long double is wider.
    {0xc.1c94bd12dd2c57bp-2L, ".", "3.0279111426128"},
    {0xe.61460f898e809e1p-1L, ".", "7.18998764566572"},
    {0xc.474d79812250493p+8L, ".", "3143.30263526046"},
    {0xe.7b981fdd73d9ec7p+23L, ".", "121490447.932524"},
    {0xd.c8a3c156765a543p-17L, ".", "0.000105161657001073"},
    {0x8.8ab20c9a96e2e4ap+8L, ".", "2186.69550481972"},
    {0xe.17bbec39a414bddp-4L, ".", "0.880794451479465"},
    {0xe.86655f028c26139p+23L, ".", "121844399.504976"},
    {682885470.5703125L, ".", "682885470.570313"},
    {-682885470.5703125L, ".", "-682885470.570313"},
    {123456789012344.5L, ".", "123456789012345"},
    // Whole numbers either side of 15 digits, and a negative zero.
    {999999999999999.0L, ".", "999999999999999"},
    {-999999999999999.0L, ",", "-999999999999999"},
    {9999999999999999.0L, ".", "1E16"},
    {-0.0L, ".", "0"},
};

TEST(FormatGeneral, ShortestFormWithFifteenSignificantDigits) {
  for (const GeneralCase& c : kGeneralCases) {
    EXPECT_EQ(FormatGeneral(c.value, c.separator), c.expected)
        << "value " << static_cast<double>(c.value);
  }
}

TEST(NumberText, NonFiniteValuesHaveAText) {
  EXPECT_EQ(FormatFixed(std::numeric_limits<Extended>::infinity(), 2), "INF");
  EXPECT_EQ(FormatGeneral(-std::numeric_limits<Extended>::infinity()), "-INF");
  EXPECT_EQ(FormatGeneral(std::numeric_limits<Extended>::quiet_NaN()), "NAN");
}

TEST(ParseFloat, TakesAPlainDecimalWithAPointAndNothingElse) {
  const struct {
    const char* text;
    bool ok;
    Extended value;
  } cases[] = {
      {"1234.5", true, 1234.5L},   {"-310", true, -310}, {"+2.5", true, 2.5L},  {".5", true, 0.5L},
      {"3999.99", true, 3999.99L}, {"8e3", true, 8000},  {"1600,00", false, 0}, {"", false, 0},
      {" 12", false, 0},           {"12 ", false, 0},    {"abc", false, 0},     {"inf", false, 0},
      {"nan", false, 0},           {"-", false, 0},      {"1e5000", false, 0},  {"0x10", false, 0},
      {"1.2.3", false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<Extended> value = ParseFloat(c.text, ".", false);
    EXPECT_EQ(value.has_value(), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// The compiler rounds its literals correctly: a typed rate or frequency
// must become the same value on every platform, whatever the C library's
// own conversion does (MinGW's is a unit in the last place off for some).
TEST(ParseFloat, RoundsEveryShortDecimalCorrectly) {
  const struct {
    const char* text;
    Extended value;
  } cases[] = {
      {"3999.99", 3999.99L},
      {"8000.23", 8000.23L},
      {"0.005", 0.005L},
      {"999.995", 999.995L},
      {"3.027911142612805", 3.027911142612805L},
      {"1603.0031", 1603.0031L},
      {"9999999999999999999", 9999999999999999999.0L},
      {"1.234567890123456789", 1.234567890123456789L},
      {"0.000000000000000000000000001", 1e-27L},
      {"7e27", 7e27L},
      {"-12.5e-3", -0.0125L},
      {"000012.3400", 12.34L},
  };
  for (const auto& c : cases) {
    const std::optional<Extended> value = ParseFloat(c.text, ".", false);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
  const std::optional<Extended> negative_zero = ParseFloat("-0.0", ".", false);
  ASSERT_TRUE(negative_zero.has_value());
  EXPECT_TRUE(*negative_zero == 0 && std::signbit(*negative_zero));
}

}  // namespace
