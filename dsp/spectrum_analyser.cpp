#include "dsp/spectrum_analyser.h"

#include <cmath>

#include "dsp/receiver.h"

namespace {

constexpr Extended kTwoPi = 6.283185307179586477L;
constexpr Extended kLogOffset = 2.386L;
constexpr Extended kZeroPower = -999;
const Extended kLn10 = std::log(10.0L);

struct Twiddles {
  std::array<Extended, 256> sin;
  std::array<Extended, 256> cos;

  Twiddles() {
    for (int i = 0; i < 256; ++i) {
      const Extended angle = (i * kTwoPi) / 256;
      sin[i] = std::sin(angle);
      cos[i] = std::cos(angle);
    }
  }
};

// Built by the first caller; the language makes the other threads wait.
const Twiddles& SharedTwiddles() {
  static const Twiddles twiddles;
  return twiddles;
}

}  // namespace

const std::array<Extended, 256>& SinTable() {
  return SharedTwiddles().sin;
}

const std::array<Extended, 256>& CosTable() {
  return SharedTwiddles().cos;
}

void FFT(std::array<Extended, 256>& re, std::array<Extended, 256>& im) {
  const Twiddles& twiddles = SharedTwiddles();
  for (int s = 128; s >= 1; s /= 2) {
    // The first group's twiddle is e^0: multiplying by exactly 1 and adding
    // exactly 0 changes nothing but the sign of a zero, which the power
    // squares away, so its butterflies skip the products. A quarter of them.
    for (int j = 0; j < s; ++j) {
      const Extended tr = re[j + s];
      const Extended ti = im[j + s];
      re[j + s] = re[j] - tr;
      im[j + s] = im[j] - ti;
      re[j] = re[j] + tr;
      im[j] = im[j] + ti;
    }
    for (int b = 2 * s; b < 256; b += 2 * s) {
      const int t = BitRevTable[b / s];
      const Extended cos_t = twiddles.cos[t];
      const Extended sin_t = twiddles.sin[t];
      for (int j = b; j < b + s; ++j) {
        const int u = j + s;
        const Extended tr = re[u] * cos_t + im[u] * sin_t;
        const Extended ti = im[u] * cos_t - re[u] * sin_t;
        re[u] = re[j] - tr;
        im[u] = im[j] - ti;
        re[j] = re[j] + tr;
        im[j] = im[j] + ti;
      }
    }
  }
}

const std::array<Extended, 256>& HannWindow::Weights(std::int32_t n) {
  if (n != length_) {
    for (int j = 0; j < n; ++j) weights_[j] = 1 - std::cos(kTwoPi * j / n);
    length_ = n;
  }
  return weights_;
}

void Receiver::ComputeSpectrum(std::int32_t n) {
  if (spectrum_source_ != nullptr) {
    spectrum_.FftIm = spectrum_source_->Spectrum(n);
    return;
  }
  const DownConverterState& r = chain_;
  SpectrumState& f = spectrum_;
  int k = (r.HistIndex + 256 - n) % 256;
  const Extended scale_i = Extended(256) / n;
  const Extended scale_q = Extended(-256) / n;
  const std::array<Extended, 256>& weights = window_.Weights(n);
  for (int j = 0; j < n; ++j) {
    const Extended c = weights[j];
    f.FftRe[j] = c * (scale_i * r.HistI[k] * 0.5L);
    f.FftIm[j] = c * (scale_q * r.HistQ[k] * 0.5L);
    k = (k + 1) % 256;
  }
  for (int j = n; j < 256; ++j) {
    f.FftRe[j] = 0;
    f.FftIm[j] = 0;
  }
  FFT(f.FftRe, f.FftIm);
  for (int p = 0; p < 256; ++p) {
    const Extended power = f.FftRe[p] * f.FftRe[p] + f.FftIm[p] * f.FftIm[p];
    f.FftIm[p] = power > 0 ? std::log(power) / kLn10 + kLogOffset : kZeroPower;
  }
}
