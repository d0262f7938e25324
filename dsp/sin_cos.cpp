#include "dsp/sin_cos.h"

#include <cmath>

namespace {

// pi/2 in three parts of 61 bits each: k * part is exact for |k| <= 4, and
// the sum carries pi/2 to about 180 bits, so that an angle next to a multiple
// of pi/2 keeps its full relative precision after the reduction.
constexpr Extended kHalfPi1 = 0x1921fb54442d1847p-60L;
constexpr Extended kHalfPi2 = -0x19d9cceba3f91f19p-122L;
constexpr Extended kHalfPi3 = -0x1dadfb63eeeb3067p-184L;
constexpr Extended kTwoOverPi = 0xa2f9836e4e44152ap-64L;

// Taylor coefficients: on |r| <= pi/4 the first omitted terms are below 1e-24
// of the result, far under the last place.
constexpr Extended kSin[] = {
    -1.0L / 6,
    1.0L / 120,
    -1.0L / 5040,
    1.0L / 362880,
    -1.0L / 39916800,
    1.0L / 6227020800,
    -1.0L / 1307674368000,
    1.0L / 355687428096000,
    -1.0L / 121645100408832000,
    1.0L / 51090942171709440000.0L,
};
constexpr Extended kCos[] = {
    1.0L / 24,
    -1.0L / 720,
    1.0L / 40320,
    -1.0L / 3628800,
    1.0L / 479001600,
    -1.0L / 87178291200,
    1.0L / 20922789888000,
    -1.0L / 6402373705728000,
    1.0L / 2432902008176640000.0L,
};

// An angle brought to r in [-pi/4, pi/4] and its quadrant. Adding and taking
// away 1.5 * 2^63 rounds to a whole number (to nearest, the mode the program
// keeps) in two additions, where the library's rounding functions cost more
// than all the rest. The quadrant only has to be near enough for
// |r| <= pi/4.
struct Reduced {
  Extended r;
  long quadrant;

  explicit Reduced(Extended theta) {
    constexpr Extended kRoundingShift = 0x1.8p63L;
    const Extended k = (theta * kTwoOverPi + kRoundingShift) - kRoundingShift;
    // Through double: the x87 conversion to an integer would switch the
    // rounding mode twice; k is a small whole number, exact in a double.
    quadrant = static_cast<long>(static_cast<double>(k));
    r = ((theta - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  }
};

bool InFastRange(Extended theta) {
  return std::fabs(theta) < kSinCosOwnRange && LDBL_MANT_DIG == 64;
}

// r + r^3 (...) and 1 - (r^2/2 - r^4 (...)): the leading terms are added
// last, to the small rest, so the rounding stays in the last place. Then
// placed by the quadrant.
[[gnu::always_inline]] inline void Finish(const Reduced& a, Extended z, Extended ps, Extended pc,
                                          Extended& sine, Extended& cosine) {
  const Extended s = a.r + (a.r * z) * ps;
  const Extended c = 1 - (z / 2 - (z * z) * pc);
  switch (a.quadrant & 3) {
    case 0:
      sine = s;
      cosine = c;
      break;
    case 1:
      sine = c;
      cosine = -s;
      break;
    case 2:
      sine = -s;
      cosine = -c;
      break;
    default:
      sine = -c;
      cosine = s;
      break;
  }
}

}  // namespace

void SinCos(Extended theta, Extended& sine, Extended& cosine) {
  if (!InFastRange(theta)) {
    sine = std::sin(theta);
    cosine = std::cos(theta);
    return;
  }
  const Reduced a(theta);
  const Extended z = a.r * a.r;
  Extended ps = kSin[9];
  for (int i = 8; i >= 0; --i) ps = ps * z + kSin[i];
  Extended pc = kCos[8];
  for (int i = 7; i >= 0; --i) pc = pc * z + kCos[i];
  Finish(a, z, ps, pc, sine, cosine);
}

void SinCosPair(Extended theta0, Extended theta1, Extended& sine0, Extended& cosine0,
                Extended& sine1, Extended& cosine1) {
  if (!InFastRange(theta0) || !InFastRange(theta1)) {
    SinCos(theta0, sine0, cosine0);
    SinCos(theta1, sine1, cosine1);
    return;
  }
  const Reduced a(theta0);
  const Reduced b(theta1);
  const Extended za = a.r * a.r;
  const Extended zb = b.r * b.r;
  // Each coefficient is loaded once for both angles, and the two chains of
  // multiply-adds overlap.
  Extended psa = kSin[9];
  Extended psb = kSin[9];
  for (int i = 8; i >= 0; --i) {
    const Extended k = kSin[i];
    psa = psa * za + k;
    psb = psb * zb + k;
  }
  Extended pca = kCos[8];
  Extended pcb = kCos[8];
  for (int i = 7; i >= 0; --i) {
    const Extended k = kCos[i];
    pca = pca * za + k;
    pcb = pcb * zb + k;
  }
  Finish(a, za, psa, pca, sine0, cosine0);
  Finish(b, zb, psb, pcb, sine1, cosine1);
}
