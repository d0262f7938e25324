#include "dsp/natural_log.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

namespace {

bool SameBits(Extended a, Extended b) {
  return std::memcmp(&a, &b, 10) == 0;
}

// The spectrum's levels are these logarithms: one bit off moves a pixel or a
// logged digit somewhere in a long render, so each must be logl's own.
TEST(NaturalLogTest, GivesTheCLibrarysBitsAtTheEdgesOfEachWay) {
  const Extended near_one = 0.29;  // as a double, as the library compares
  const Extended cases[] = {
      1,
      2,
      0.5L,
      10,
      1 + near_one,
      1 - near_one,
      std::nextafter(1 + near_one, Extended(2)),
      std::nextafter(1 + near_one, Extended(0)),
      std::nextafter(1 - near_one, Extended(2)),
      std::nextafter(1 - near_one, Extended(0)),
      std::nextafter(Extended(1), Extended(2)),
      std::nextafter(Extended(1), Extended(0)),
      LDBL_MIN,
      LDBL_TRUE_MIN,
      LDBL_MAX,
      1e-4000L,
      6.5536e8L,
  };
  for (const Extended x : cases) {
    const Extended library = std::log(x);
    EXPECT_TRUE(SameBits(NaturalLog(x), library))
        << static_cast<double>(x) << ": " << static_cast<double>(NaturalLog(x)) << " against "
        << static_cast<double>(library);
  }
}

TEST(NaturalLogTest, GivesTheCLibrarysBitsOverEveryPowerASpectrumHolds) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> decade(-40, 40);
  std::uniform_real_distribution<double> around_one(0.6, 1.4);
  std::uniform_int_distribution<std::uint64_t> mantissa;
  for (int i = 0; i < 1000000; ++i) {
    // Full 64-bit mantissas, across the decades and closely around 1.
    Extended x = i % 4 == 0 ? Extended(around_one(random)) : std::pow(10.0L, decade(random));
    x = std::ldexp(Extended(mantissa(random) | (std::uint64_t(1) << 63)) * 0x1p-64L,
                   std::ilogb(x) + 1);
    ASSERT_TRUE(SameBits(NaturalLog(x), std::log(x))) << i << ": " << static_cast<double>(x);
  }
}

}  // namespace
