#include "dsp/sin_cos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#ifdef __MINGW32__
#include <quadmath.h>
#endif

namespace {

constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();

// The reference: the C library's, within a unit in the last place on glibc.
// MinGW's sinl and cosl are the x87 fsin and fcos instructions, whose
// reduction by a 66-bit pi loses the precision next to multiples of pi:
// there the quad-precision library's, rounded to extended, in the range
// SinCos computes itself (beyond it, SinCos is the C library by design).
#ifdef __MINGW32__
Extended ReferenceSin(Extended x) {
  if (!(std::fabs(x) < kSinCosOwnRange)) return std::sin(x);
  return static_cast<Extended>(sinq(static_cast<__float128>(x)));
}
Extended ReferenceCos(Extended x) {
  if (!(std::fabs(x) < kSinCosOwnRange)) return std::cos(x);
  return static_cast<Extended>(cosq(static_cast<__float128>(x)));
}
#else
Extended ReferenceSin(Extended x) {
  return std::sin(x);
}
Extended ReferenceCos(Extended x) {
  return std::cos(x);
}
#endif

// Distance from the reference value in units of its last place.
double UlpDistance(Extended ours, Extended reference) {
  const Extended ulp = std::nextafter(std::fabs(reference), kInfinity) - std::fabs(reference);
  return static_cast<double>(std::fabs(ours - reference) / ulp);
}

// A result, not a check inside the helper: the caller's ASSERT_TRUE ends the
// case at the first bad angle instead of running the loop on.
testing::AssertionResult WithinTwoUlp(Extended theta) {
  Extended s;
  Extended c;
  SinCos(theta, s, c);
  const double sin_error = UlpDistance(s, ReferenceSin(theta));
  const double cos_error = UlpDistance(c, ReferenceCos(theta));
  if (sin_error <= 2.0 && cos_error <= 2.0) return testing::AssertionSuccess();
  std::ostringstream angle;
  angle << std::setprecision(21) << theta;
  return testing::AssertionFailure() << "at " << angle.str() << " sin is " << sin_error
                                     << " ulp off, cos " << cos_error << " ulp";
}

TEST(SinCos, AgreesWithTheCLibraryOverTheOscillatorsRange) {
  if (!kExtendedIs80Bit) GTEST_SKIP() << "the fast path is for the 80-bit format";
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<Extended> angle(-6.283185307L, 6.283185307L);
  for (int i = 0; i < 10'000'000; ++i) ASSERT_TRUE(WithinTwoUlp(angle(random)));
}

// Next to a multiple of pi/2 one of the two is tiny, and only a reduction
// carrying pi/2 far beyond 64 bits keeps its relative precision.
TEST(SinCos, KeepsPrecisionNextToMultiplesOfHalfPi) {
  if (!kExtendedIs80Bit) GTEST_SKIP() << "the fast path is for the 80-bit format";
  const Extended half_pi = 1.57079632679489661923132169163975144L;
  for (int k = -4; k <= 4; ++k) {
    Extended up = k * half_pi;
    Extended down = up;
    for (int step = 0; step < 2000; ++step) {
      ASSERT_TRUE(WithinTwoUlp(up));
      ASSERT_TRUE(WithinTwoUlp(down));
      up = std::nextafter(up, kInfinity);
      down = std::nextafter(down, -kInfinity);
    }
  }
  for (Extended theta : {0.0L, -0.0L, 1e-4000L, 0.785398163397448309616L, 6.283185307L,
                         -6.283185307L, 6.2831853071795864L}) {
    ASSERT_TRUE(WithinTwoUlp(theta));
  }
}

TEST(SinCos, OutsideTheRangeItIsTheCLibrary) {
  for (Extended theta : {7.0L, -100.0L, 1e30L}) {
    Extended s;
    Extended c;
    SinCos(theta, s, c);
    EXPECT_EQ(s, std::sin(theta));
    EXPECT_EQ(c, std::cos(theta));
  }
  Extended s;
  Extended c;
  SinCos(std::numeric_limits<Extended>::quiet_NaN(), s, c);
  EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

// The pair is the single call twice, to the bit, whichever way each angle
// goes: the oscillator takes two samples at a time through it.
TEST(SinCos, PairGivesEachAngleItsOwnBits) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<Extended> angle(-6.283185307L, 6.283185307L);
  std::vector<std::pair<Extended, Extended>> cases = {
      {0.0L, -0.0L},   {0.785398163397448309616L, -0.785398163397448309616L}, {6.283185307L, 7.0L},
      {-100.0L, 1.0L}, {std::numeric_limits<Extended>::quiet_NaN(), 2.0L},
  };
  for (int i = 0; i < 1'000'000; ++i) cases.emplace_back(angle(random), angle(random));
  for (const auto& [a, b] : cases) {
    Extended sa, ca, sb, cb;
    SinCos(a, sa, ca);
    SinCos(b, sb, cb);
    Extended s0, c0, s1, c1;
    SinCosPair(a, b, s0, c0, s1, c1);
    const auto same = [](Extended x, Extended y) {
      return std::memcmp(&x, &y, 10) == 0 || (std::isnan(x) && std::isnan(y));
    };
    ASSERT_TRUE(same(s0, sa) && same(c0, ca) && same(s1, sb) && same(c1, cb))
        << static_cast<double>(a) << ", " << static_cast<double>(b);
  }
}

}  // namespace
