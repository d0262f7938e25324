#pragma once

#include <array>
#include <cstdint>

#include "dsp/extended.h"

// Spectra computed elsewhere: a render on several cores runs the chain on
// receivers of its own, one a segment, and hands each spectrum in at the tick
// it belongs to.
class SpectrumSource {
 public:
  virtual ~SpectrumSource() = default;
  // The log powers ComputeSpectrum(n) would leave in FftIm at this moment.
  virtual const std::array<Extended, 256>& Spectrum(std::int32_t n) = 0;
};
