#include "dsp/split_extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// Only a pair of doubles has a high part; a value kept whole has none to check.
template <typename Held>
void ExpectHighPartIsTheRoundedValue(const Held& held, Extended value) {
  if constexpr (requires { held.hi; }) {
    EXPECT_EQ(held.hi, static_cast<double>(value)) << "the high part is the rounded value";
  }
}

// Every value a ring can hold must come back from its pair to the last bit:
// the filter sums read nothing else.
TEST(SplitExtendedTest, GivesBackEveryValueToTheBit) {
  const Extended cases[] = {
      0,
      1,
      -1,
      0.1L,
      -32768,
      32767.999999999999999L,
      // Full 64-bit mantissas whose low 11 bits round the double up, down
      // and to even.
      0x1.fffffffffffffffep0L,
      0x1.00000000000007fep-3L,
      -0x1.0000000000000402p10L,
      0x1.0000000000000400p-20L,
      0x1.0000000000000c00p-20L,
      // A sine next to a multiple of pi over the 16384 of the main ring.
      std::ldexp(0x1.2345678abcdef123p0L, -90),
      std::ldexp(-0x1.fedcba9876543211p0L, -700),
  };
  for (const Extended value : cases) {
    const SplitExtended pair = value;
    EXPECT_EQ(Extended(pair), value) << static_cast<double>(value);
    ExpectHighPartIsTheRoundedValue(pair, value);
  }
}

TEST(SplitExtendedTest, RandomFullPrecisionProductsComeBackExactly) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::uniform_real_distribution<double> angle(-7, 7);
  for (int i = 0; i < 100000; ++i) {
    const Extended value = Extended(sample(random)) * std::cos(Extended(angle(random))) / 16384;
    ASSERT_EQ(Extended(SplitExtended(value)), value) << i;
  }
}
