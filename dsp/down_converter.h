#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "dsp/extended.h"
#include "dsp/split_extended.h"

// Input samples from one display tick to the next.
inline constexpr int kTickSamples = 256;

// Narrow modes' pre-decimator: a low-pass over the newest 128 mixed samples,
// taken once every 40.
inline constexpr int kPreRingLength = 128;
inline constexpr int kPreDecimation = 40;

// What the down-converter keeps from one sample to the next: the oscillator,
// the pre-decimator's ring (narrow modes), the main filter's ring, the history
// of decimated output that spectra are taken from, and the input's peak.
struct DownConverterState {
  Extended OscPhase = 0;
  std::array<SplitExtended, kPreRingLength> PreI{};
  std::array<SplitExtended, kPreRingLength> PreQ{};
  std::uint8_t PreIndex = 0;
  std::uint8_t PreCount = 0;
  std::array<SplitExtended, 1024> RingI{};
  std::array<SplitExtended, 1024> RingQ{};
  std::uint16_t FilterIndex = 0;
  std::uint16_t DecimationCount = 0;
  std::array<Extended, 256> HistI{};
  std::array<Extended, 256> HistQ{};
  std::uint16_t HistIndex = 0;
  std::int32_t SampleCount = 0;
  // Input samples since the run began or the scan width last changed.
  std::int64_t SamplesFed = 0;
  // The largest input magnitude since the tick last lowered it.
  std::int32_t PeakLevel = 0;
};

// One input of the main filter, as its rings keep it.
struct RingInput {
  SplitExtended i;
  SplitExtended q;
};

// The oscillator's step CentreFreq / SampleRate, divided again only when one
// of the two has changed: the same quotient, without a division per sample.
class OscillatorStep {
 public:
  Extended For(Extended centre, Extended rate) {
    if (!(centre == centre_ && rate == rate_)) {
      centre_ = centre;
      rate_ = rate;
      step_ = centre / rate;
    }
    return step_;
  }

 private:
  Extended centre_ = std::numeric_limits<Extended>::quiet_NaN();
  Extended rate_ = std::numeric_limits<Extended>::quiet_NaN();
  Extended step_ = 0;
};
