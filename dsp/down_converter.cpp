#include "dsp/down_converter.h"

#include <cmath>
#include <limits>

#include "dsp/filter_tables.h"
#include "dsp/receiver_state.h"
#include "dsp/sin_cos.h"

namespace {

DisplayTickHook g_tick_hook = nullptr;
void* g_tick_context = nullptr;

// The oscillator's step CentreFreq / SampleRate, divided again only when one
// of the two has changed: the same quotient, without a division per sample.
Extended g_step_centre = std::numeric_limits<Extended>::quiet_NaN();
Extended g_step_rate = std::numeric_limits<Extended>::quiet_NaN();
Extended g_step = 0;

Extended OscillatorStep(Extended centre, Extended rate) {
  if (!(centre == g_step_centre && rate == g_step_rate)) {
    g_step_centre = centre;
    g_step_rate = rate;
    g_step = centre / rate;
  }
  return g_step;
}

// One turn of the oscillator as the receiver has always used it: the ten-digit
// decimal, not the full-precision 2 pi. Changing it would move every frequency
// by 5e-11 of itself.
constexpr Extended kOscillatorTurn = 6.283185307L;
constexpr Extended kRingScale = 16384;
constexpr int kPreDecimation = 40;
constexpr int kTickSamples = 256;

// Sum over taps[k] * ring[(start + k) mod length], k upwards from 0. The ring
// is walked in two straight runs instead of a modulo per tap; the order of the
// additions is the same, so the sums are too.
Extended RingSum(const Extended* taps, const Extended* ring, int length, int start) {
  Extended sum = 0;
  const int first_run = length - start;
  for (int k = 0; k < first_run; ++k) sum += taps[k] * ring[start + k];
  for (int k = first_run; k < length; ++k) sum += taps[k] * ring[k - first_run];
  return sum;
}

}  // namespace

void SetDisplayTickHook(DisplayTickHook hook, void* context) {
  g_tick_hook = hook;
  g_tick_context = context;
}

void ProcessSample(std::int16_t sample) {
  ReceiverState& r = Rx;

  const std::int32_t magnitude = sample < 0 ? -std::int32_t(sample) : std::int32_t(sample);
  if (magnitude > r.PeakLevel) r.PeakLevel = magnitude;

  const Extended phase = r.OscPhase + OscillatorStep(r.CentreFreq, r.SampleRate);
  r.OscPhase = phase - std::trunc(phase);
  const Extended theta = r.OscPhase * kOscillatorTurn;
  Extended s;
  Extended c;
  SinCos(theta, s, c);
  const Extended x = sample;

  bool ring_input = true;
  if (r.WideMode) {
    r.RingI[r.FilterIndex] = (x * c) / kRingScale;
    r.RingQ[r.FilterIndex] = (x * s) / kRingScale;
  } else {
    r.PreI[r.PreIndex] = x * c;
    r.PreQ[r.PreIndex] = x * s;
    r.PreIndex = (r.PreIndex + 1) % 128;
    if (++r.PreCount < kPreDecimation) {
      ring_input = false;
    } else {
      r.PreCount = 0;
      const Extended a = RingSum(PreTaps.data(), r.PreI.data(), 128, r.PreIndex);
      const Extended b = RingSum(PreTaps.data(), r.PreQ.data(), 128, r.PreIndex);
      r.RingI[r.FilterIndex] = a / kRingScale;
      r.RingQ[r.FilterIndex] = b / kRingScale;
    }
  }

  if (ring_input) {
    r.FilterIndex = (r.FilterIndex + 1) % r.FilterLength;
    if (++r.DecimationCount >= r.DecimationFactor) {
      r.DecimationCount = 0;
      r.HistI[r.HistIndex] = RingSum(r.FilterTaps, r.RingI.data(), r.FilterLength, r.FilterIndex);
      r.HistQ[r.HistIndex] = RingSum(r.FilterTaps, r.RingQ.data(), r.FilterLength, r.FilterIndex);
      r.HistIndex = (r.HistIndex + 1) % 256;
    }
  }

  if (++r.SampleCount == kTickSamples) {
    r.SampleCount = 0;
    if (g_tick_hook != nullptr) g_tick_hook(g_tick_context);
  }
}
