#include "dsp/spectrum_analyser.h"

#include <cmath>
#include <limits>

#include "dsp/receiver.h"

namespace {

constexpr Extended kTwoPi = 6.283185307179586477L;

struct Twiddles {
  std::array<Extended, 256> sin;
  std::array<Extended, 256> cos;
  // The same values split, for the transform's inner loops.
  std::array<SplitExtended, 256> split_sin;
  std::array<SplitExtended, 256> split_cos;

  Twiddles() {
    for (int i = 0; i < 256; ++i) {
      const Extended angle = (i * kTwoPi) / 256;
      sin[i] = std::sin(angle);
      cos[i] = std::cos(angle);
      split_sin[i] = sin[i];
      split_cos[i] = cos[i];
    }
  }
};

// Built by the first caller; the language makes the other threads wait.
const Twiddles& SharedTwiddles() {
  static const Twiddles twiddles;
  return twiddles;
}

// One butterfly of the decimation-in-frequency transform: the operations,
// their order and their rounding are the transform's own; only the storage
// between stages is split.
struct Butterfly {
  Extended re_j, im_j, re_u, im_u;

  Butterfly(Extended rj, Extended ij, Extended ru, Extended iu, Extended cos_t, Extended sin_t) {
    const Extended tr = ru * cos_t + iu * sin_t;
    const Extended ti = iu * cos_t - ru * sin_t;
    re_u = rj - tr;
    im_u = ij - ti;
    re_j = rj + tr;
    im_j = ij + ti;
  }
  // The group with twiddle e^0: multiplying by exactly 1 and adding exactly 0
  // changes nothing but the sign of a zero, which the power squares away, so
  // its butterflies skip the products.
  Butterfly(Extended rj, Extended ij, Extended ru, Extended iu)
      : re_j(rj + ru), im_j(ij + iu), re_u(rj - ru), im_u(ij - iu) {}
};

// The stages with half-span s from 64 down to 2, in place on split values
// in natural order.
void MiddleStages(std::array<SplitExtended, 256>& re, std::array<SplitExtended, 256>& im,
                  const Twiddles& twiddles) {
  for (int s = 64; s >= 2; s /= 2) {
    for (int j = 0; j < s; ++j) {
      const Butterfly b(re[j], im[j], re[j + s], im[j + s]);
      re[j] = b.re_j;
      im[j] = b.im_j;
      re[j + s] = b.re_u;
      im[j + s] = b.im_u;
    }
    for (int g = 2 * s; g < 256; g += 2 * s) {
      const int t = BitRevTable[g / s];
      const Extended cos_t = twiddles.split_cos[t];
      const Extended sin_t = twiddles.split_sin[t];
      for (int j = g; j < g + s; ++j) {
        const int u = j + s;
        const Butterfly b(re[j], im[j], re[u], im[u], cos_t, sin_t);
        re[j] = b.re_j;
        im[j] = b.im_j;
        re[u] = b.re_u;
        im[u] = b.im_u;
      }
    }
  }
}

// The power of an output position that a display index reads.
void KeepPower(SpectrumLevels& levels, int p, Extended re, Extended im) {
  if (HoldsDisplayLevel(p)) levels.KeepPower(DisplayIndexOf(p), re * re + im * im);
}

}  // namespace

const std::array<Extended, 256>& SinTable() {
  return SharedTwiddles().sin;
}

const std::array<Extended, 256>& CosTable() {
  return SharedTwiddles().cos;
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
    spectrum_.Levels = spectrum_source_->Spectrum(n);
    return;
  }
  const DownConverterState& r = chain_;
  SpectrumState& f = spectrum_;
  const Twiddles& twiddles = SharedTwiddles();
  const Extended scale_i = Extended(256) / n;
  const Extended scale_q = Extended(-256) / n;
  const std::array<Extended, 256>& weights = window_.Weights(n);
  const int oldest = r.HistIndex + 256 - n;
  // The window applied to the newest n entries, zero after them, as the
  // first stage reads them: position j and j + 128.
  const auto windowed = [&](int j, Extended& re, Extended& im) {
    if (j >= n) {
      re = 0;
      im = 0;
      return;
    }
    const int k = (oldest + j) % 256;
    const Extended c = weights[j];
    re = c * (scale_i * r.HistI[k] * 0.5L);
    im = c * (scale_q * r.HistQ[k] * 0.5L);
  };
  for (int j = 0; j < 128; ++j) {
    Extended rj, ij, ru, iu;
    windowed(j, rj, ij);
    windowed(j + 128, ru, iu);
    const Butterfly b(rj, ij, ru, iu);
    f.WorkRe[j] = b.re_j;
    f.WorkIm[j] = b.im_j;
    f.WorkRe[j + 128] = b.re_u;
    f.WorkIm[j + 128] = b.im_u;
  }
  MiddleStages(f.WorkRe, f.WorkIm, twiddles);
  // The last stage, straight into the powers, in bit-reversed order.
  {
    const Butterfly b(f.WorkRe[0], f.WorkIm[0], f.WorkRe[1], f.WorkIm[1]);
    KeepPower(f.Levels, 0, b.re_j, b.im_j);
    KeepPower(f.Levels, 1, b.re_u, b.im_u);
  }
  for (int j = 2; j < 256; j += 2) {
    const int t = BitRevTable[j];
    const Butterfly b(f.WorkRe[j], f.WorkIm[j], f.WorkRe[j + 1], f.WorkIm[j + 1],
                      twiddles.split_cos[t], twiddles.split_sin[t]);
    KeepPower(f.Levels, j, b.re_j, b.im_j);
    KeepPower(f.Levels, j + 1, b.re_u, b.im_u);
  }
  f.Levels.EstimateKeptPowers();
}
