#include "dsp/nearest_int.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Each pixel row of the spectrum trace and each grey of the dopplergram is
// this rounding: it must be the rint the pictures were drawn with.
TEST(NearestIntTest, RoundsAsRintToNearestTiesToEven) {
  const struct {
    Extended value;
    int rounded;
  } cases[] = {
      {0, 0},
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {254.5L, 254},
      {255.5L, 256},
      {-0.5L, 0},
      {-1.5L, -2},
      {0.49999999999999999997L, 0},
      {0.50000000000000000003L, 1},
      {165, 165},
      {-999, -999},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearestInt(c.value), c.rounded) << static_cast<double>(c.value);
    EXPECT_EQ(NearestInt(c.value), static_cast<int>(std::rint(c.value)));
  }
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> level(-300, 300);
  for (int i = 0; i < 100000; ++i) {
    const Extended v = Extended(level(random)) * (1 + 1e-17L * (i % 7));
    ASSERT_EQ(NearestInt(v), static_cast<int>(std::rint(v))) << static_cast<double>(v);
  }
}

}  // namespace
