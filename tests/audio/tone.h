/*
 * Makes rounded 16-bit sine samples and measures how closely samples follow a sine of given
 * frequency.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

inline std::vector<std::int16_t> Tone(double frequency, double rate, double amplitude,
                                      std::size_t count) {
  // Amplitude must stay within the 16-bit range. At 1000 Hz, rate 8000 and amplitude 100, samples
  // 0 to 2 are 0, 71, 100.
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
  return samples;
}

// Least-squares fit of a sine of known frequency to samples[first, last):
// its amplitude, and the RMS of what the sine does not explain.
struct ToneFit {
  double amplitude = 0;
  double residual_rms = 0;
};

inline ToneFit FitTone(const std::vector<std::int16_t>& samples, std::size_t first,
                       std::size_t last, double frequency, double rate) {
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (std::size_t i = first; i < last; ++i) {
    const double angle = 2 * std::numbers::pi * frequency * i / rate;
    const double s = std::sin(angle), c = std::cos(angle);
    ss += s * s;
    sc += s * c;
    cc += c * c;
    ys += samples[i] * s;
    yc += samples[i] * c;
  }
  // Solves the 2x2 normal equations for a*sin + b*cos, which fits any phase. A nonzero determinant
  // needs at least two samples and a frequency strictly between 0 and rate / 2.
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det;
  const double b = (yc * ss - ys * sc) / det;
  double residual = 0;
  for (std::size_t i = first; i < last; ++i) {
    const double angle = 2 * std::numbers::pi * frequency * i / rate;
    const double e = samples[i] - (a * std::sin(angle) + b * std::cos(angle));
    residual += e * e;
  }
  // The two parts are in quadrature: a = 3, b = 4 gives amplitude 5.
  return {std::hypot(a, b), std::sqrt(residual / (last - first))};
}
