#include "dsp/hann_peak.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Extended kPi = 3.141592653589793238463L;
const Extended kHalfLn10 = std::log(10.0L) / 2;

// The magnitude of sum over j < n of e^(i phi j) times e^(-i phi (n - 1) / 2),
// as a complex number: the phase is taken out so the three parts of the
// window's response can be added.
struct Complex {
  Extended re, im;
};

Complex Dirichlet(int n, Extended phi) {
  const Extended s = std::sin(phi / 2);
  const Extended magnitude = s == 0 ? Extended(n) : std::sin(n * phi / 2) / s;
  return {magnitude * std::cos(phi * (n - 1) / 2), magnitude * std::sin(phi * (n - 1) / 2)};
}

// |X(d - 1)| / |X(d)|: rises from the ratio at the bin's centre to 1 midway.
Extended NeighbourRatio(int n, Extended d) {
  return HannResponse(n, d - 1) / HannResponse(n, d);
}

}  // namespace

Extended HannResponse(int length, Extended bins) {
  // 1 - cos(2 pi j / n) = 1 - (e^(i 2 pi j / n) + e^(-i 2 pi j / n)) / 2.
  const Extended theta = 2 * kPi * bins / 256;
  const Extended step = 2 * kPi / length;
  const Complex a = Dirichlet(length, theta);
  const Complex b = Dirichlet(length, theta + step);
  const Complex c = Dirichlet(length, theta - step);
  return std::hypot(a.re - (b.re + c.re) / 2, a.im - (b.im + c.im) / 2);
}

Extended HannPeakOffset(Extended left, Extended peak, Extended right, int length) {
  const bool to_right = right >= left;
  const Extended side = to_right ? right : left;
  // Both neighbours as high as the peak (a flat stretch, silence) make no peak.
  if (!std::isfinite(peak) || !std::isfinite(side) || side > peak ||
      std::min(left, right) >= peak) {
    return 0;
  }
  // The levels are decimal logarithms of powers: half the difference is that
  // of the magnitudes.
  const Extended ratio = std::exp((side - peak) * kHalfLn10);

  Extended offset = 0;
  if (length >= 256) {
    // For the full-length window the ratio (1 + d) / (2 - d) inverts exactly.
    offset = (2 * ratio - 1) / (1 + ratio);
  } else {
    // Shorter windows: the ratio rises steadily from d = 0 to 1 at d = 1/2;
    // regula falsi (Illinois) on that interval.
    Extended lo = 0, hi = 0.5L;
    Extended f_lo = NeighbourRatio(length, lo) - ratio;
    Extended f_hi = 1 - ratio;
    if (f_lo >= 0) return 0;
    if (f_hi <= 0) return to_right ? 0.5L : -0.5L;
    int last = 0;
    for (int i = 0; i < 60 && hi - lo > 1e-15L; ++i) {
      offset = (lo * f_hi - hi * f_lo) / (f_hi - f_lo);
      const Extended f = NeighbourRatio(length, offset) - ratio;
      if (f == 0) break;
      if (f < 0) {
        lo = offset;
        f_lo = f;
        if (last < 0) f_hi /= 2;
        last = -1;
      } else {
        hi = offset;
        f_hi = f;
        if (last > 0) f_lo /= 2;
        last = 1;
      }
    }
  }
  offset = std::clamp<Extended>(offset, 0, 0.5L);
  return to_right ? offset : -offset;
}
