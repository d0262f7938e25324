#pragma once

#include <cstdint>

#include "dsp/spectrum_levels.h"

// Spectra computed elsewhere: a render on several cores runs the chain on
// receivers of its own, one a segment, and hands each spectrum in at the tick
// it belongs to.
class SpectrumSource {
 public:
  virtual ~SpectrumSource() = default;
  // The levels ComputeSpectrum(n) would leave at this moment.
  virtual const SpectrumLevels& Spectrum(std::int32_t n) = 0;
};
