#include "dsp/down_converter.h"

#include <algorithm>
#include <cmath>

#include "dsp/filter_tables.h"
#include "dsp/receiver.h"
#include "dsp/sin_cos.h"

namespace {

// One turn of the oscillator as the receiver has always used it: the ten-digit
// decimal, not the full-precision 2 pi. Changing it would move every frequency
// by 5e-11 of itself.
constexpr Extended kOscillatorTurn = 6.283185307L;
constexpr Extended kRingScale = 16384;

// The two sums over taps[k] * i[(start + k) mod length] and over
// taps[k] * q[...], k upwards from 0. The rings are walked in two straight
// runs instead of a modulo per tap, and both sums advance in the same loop so
// that the processor overlaps their additions; each keeps its own order of
// additions and multiplies each tap by the whole extended value the ring
// holds, so the sums are the same to the bit.
void RingSums(const Extended* taps, const SplitExtended* i, const SplitExtended* q, int length,
              int start, Extended& sum_i, Extended& sum_q) {
  Extended a = 0;
  Extended b = 0;
  const int first_run = length - start;
  for (int k = 0; k < first_run; ++k) {
    a += taps[k] * Extended(i[start + k]);
    b += taps[k] * Extended(q[start + k]);
  }
  for (int k = first_run; k < length; ++k) {
    a += taps[k] * Extended(i[k - first_run]);
    b += taps[k] * Extended(q[k - first_run]);
  }
  sum_i = a;
  sum_q = b;
}

}  // namespace

void Receiver::ProcessSample(std::int16_t sample) {
  DownConverterState& r = chain_;
  r.OscPhase = NextPhase(r.OscPhase, step_.For(settings_.CentreFreq, settings_.SampleRate));
  Extended sine;
  Extended cosine;
  SinCos(r.OscPhase * kOscillatorTurn, sine, cosine);
  ++r.SamplesFed;
  MixAndFilter(sample, sine, cosine);
}

// Inlined into the loop of a run: a call would pass the two extended values
// through 80-bit stores and loads on the stack.
[[gnu::always_inline]] inline void Receiver::MixAndFilter(std::int16_t sample, Extended sine,
                                                          Extended cosine) {
  DownConverterState& r = chain_;
  const ReceiverSettings& s = settings_;

  const std::int32_t magnitude = sample < 0 ? -std::int32_t(sample) : std::int32_t(sample);
  if (magnitude > r.PeakLevel) r.PeakLevel = magnitude;
  const Extended x = sample;

  bool ring_input = true;
  if (s.WideMode) {
    r.RingI[r.FilterIndex] = (x * cosine) / kRingScale;
    r.RingQ[r.FilterIndex] = (x * sine) / kRingScale;
  } else {
    r.PreI[r.PreIndex] = x * cosine;
    r.PreQ[r.PreIndex] = x * sine;
    r.PreIndex = (r.PreIndex + 1) % kPreRingLength;
    if (++r.PreCount < kPreDecimation) {
      ring_input = false;
    } else {
      r.PreCount = 0;
      Extended a;
      Extended b;
      RingSums(PreTaps.data(), r.PreI.data(), r.PreQ.data(), kPreRingLength, r.PreIndex, a, b);
      if (ring_input_sink_ != nullptr) {
        ring_input_sink_->push_back({a / kRingScale, b / kRingScale});
        ring_input = false;
      } else {
        r.RingI[r.FilterIndex] = a / kRingScale;
        r.RingQ[r.FilterIndex] = b / kRingScale;
      }
    }
  }

  if (ring_input) MainFilterStep();

  if (++r.SampleCount == kTickSamples) {
    r.SampleCount = 0;
    if (tick_observer_ != nullptr) tick_observer_->OnTick();
  }
}

void Receiver::MainFilterStep() {
  DownConverterState& r = chain_;
  const ReceiverSettings& s = settings_;
  r.FilterIndex = (r.FilterIndex + 1) % s.FilterLength;
  if (++r.DecimationCount >= s.DecimationFactor) {
    r.DecimationCount = 0;
    RingSums(s.FilterTaps, r.RingI.data(), r.RingQ.data(), s.FilterLength, r.FilterIndex,
             r.HistI[r.HistIndex], r.HistQ[r.HistIndex]);
    r.HistIndex = (r.HistIndex + 1) % 256;
  }
}

void Receiver::ProcessRingInput(const RingInput& input) {
  chain_.RingI[chain_.FilterIndex] = input.i;
  chain_.RingQ[chain_.FilterIndex] = input.q;
  MainFilterStep();
}

Extended Receiver::AdvancePhase(Extended phase, Extended step, std::int64_t count) {
  // A local, so that the phase stays in a register from one step to the next.
  Extended at = phase;
  for (std::int64_t k = 0; k < count; ++k) at = NextPhase(at, step);
  return at;
}

void Receiver::StartChainAt(std::int64_t samples_done, Extended phase) {
  chain_ = DownConverterState{};
  chain_.OscPhase = phase;
  SetChainCounters(samples_done);
}

void Receiver::SetChainCounters(std::int64_t samples_done) {
  const ReceiverSettings& s = settings_;
  DownConverterState& r = chain_;
  r.SamplesFed = samples_done;
  r.SampleCount = static_cast<std::int32_t>(samples_done % kTickSamples);
  std::int64_t ring_inputs = samples_done;
  if (!s.WideMode) {
    r.PreIndex = static_cast<std::uint8_t>(samples_done % kPreRingLength);
    r.PreCount = static_cast<std::uint8_t>(samples_done % kPreDecimation);
    ring_inputs = samples_done / kPreDecimation;
  }
  r.FilterIndex = static_cast<std::uint16_t>(ring_inputs % s.FilterLength);
  r.DecimationCount = static_cast<std::uint16_t>(ring_inputs % s.DecimationFactor);
  r.HistIndex = static_cast<std::uint16_t>((ring_inputs / s.DecimationFactor) % 256);
}

std::int64_t Receiver::ChainWarmUpSamples() const {
  const ReceiverSettings& s = settings_;
  // The whole history, each entry's filter ring before it, and one
  // decimation's slack for where the first entry falls.
  const std::int64_t ring_inputs =
      256 * std::int64_t(s.DecimationFactor) + s.FilterLength + s.DecimationFactor;
  return s.WideMode ? ring_inputs : ring_inputs * kPreDecimation + kPreRingLength + kPreDecimation;
}

void Receiver::ProcessSamples(std::span<const std::int16_t> samples) {
  std::size_t i = 0;
  while (i < samples.size()) {
    // Up to the next tick at most: its observer may change what the samples
    // after it read.
    const std::size_t run =
        std::min(samples.size() - i, std::size_t(kTickSamples - chain_.SampleCount));
    ProcessRun(samples.subspan(i, run));
    i += run;
  }
}

void Receiver::ProcessRun(std::span<const std::int16_t> samples) {
  // The oscillator for the whole run first, then the mixing and filters: each
  // loop's iterations are independent of one another but for the phase and
  // the rings, so the processor overlaps them instead of waiting on one long
  // chain of multiply-adds after another.
  const std::size_t count = samples.size();
  const Extended step = step_.For(settings_.CentreFreq, settings_.SampleRate);
  Extended phase = chain_.OscPhase;
  std::size_t k = 0;
  for (; k + 1 < count; k += 2) {
    const Extended phase0 = NextPhase(phase, step);
    phase = NextPhase(phase0, step);
    Extended sine0;
    Extended cosine0;
    Extended sine1;
    Extended cosine1;
    SinCosPair(phase0 * kOscillatorTurn, phase * kOscillatorTurn, sine0, cosine0, sine1, cosine1);
    run_sines_[k] = sine0;
    run_cosines_[k] = cosine0;
    run_sines_[k + 1] = sine1;
    run_cosines_[k + 1] = cosine1;
  }
  if (k < count) {
    phase = NextPhase(phase, step);
    Extended sine;
    Extended cosine;
    SinCos(phase * kOscillatorTurn, sine, cosine);
    run_sines_[k] = sine;
    run_cosines_[k] = cosine;
  }
  // Only the run's last sample can bring a tick, which sees the phase and
  // the count after it.
  chain_.OscPhase = phase;
  chain_.SamplesFed += std::int64_t(count);
  for (k = 0; k < count; ++k) MixAndFilter(samples[k], run_sines_[k], run_cosines_[k]);
}
