/*
 * Checks that the order key of an 80-bit extended value sorts as the value does and turns back
 * into the same bits, first on a ladder of edge values, then on random pairs.
 */
#include "dsp/extended_order_key.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using Limits = std::numeric_limits<Extended>;

// Compares the 10 bytes that hold the value; the rest of the object is padding and may differ.
// Unlike ==, it tells -0 from 0.
bool SameBits(Extended a, Extended b) {
  return std::memcmp(&a, &b, 10) == 0;
}

TEST(ExtendedOrderKey, OrdersAsLessThanAndGivesTheValueBack) {
  if (!kExtendedIs80Bit) GTEST_SKIP() << "the key is the 80-bit layout";
  // Ascending.
  const Extended ladder[] = {-Limits::infinity(),
                             -Limits::max(),
                             -1e300L,
                             -999,
                             -2,
                             -1.0000000000000000001L,
                             -1,
                             -0.1L,
                             -Limits::min(),
                             -Limits::denorm_min(),
                             -0.0L,
                             0.0L,
                             Limits::denorm_min(),
                             Limits::min(),
                             1e-30L,
                             1,
                             std::nextafter(1.0L, 2.0L),
                             2.386L,
                             1e4000L,
                             Limits::max(),
                             Limits::infinity()};
  for (std::size_t i = 0; i < std::size(ladder); ++i) {
    EXPECT_TRUE(SameBits(ValueOfOrderKey(OrderKeyOf(ladder[i])), ladder[i])) << i;
    if (i > 0) {
      EXPECT_LT(OrderKeyOf(ladder[i - 1]), OrderKeyOf(ladder[i])) << i;
    }
  }
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> level(-12, 12);
  for (int i = 0; i < 100000; ++i) {
    // The factor makes a negative, zero or positive in turn, and every seventh pair is equal.
    // Zeros come out as +0, so < and the key agree on them.
    const Extended a = std::exp2(Extended(level(random))) * (i % 3 - 1);
    const Extended b = i % 7 == 0 ? a : std::exp2(Extended(level(random))) * (i % 5 - 2);
    ASSERT_EQ(a < b, OrderKeyOf(a) < OrderKeyOf(b)) << double(a) << " " << double(b);
    ASSERT_TRUE(SameBits(ValueOfOrderKey(OrderKeyOf(a)), a));
  }
}

}  // namespace
