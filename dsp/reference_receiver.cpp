/*
 * Runs a second receiver tuned to a known frequency beside the main one and turns the error of its
 * peak into a correction. ProcessSamples first brings the second receiver's settings into line,
 * then feeds both in step up to each tick of the main one. Read computes the second receiver's
 * spectrum and holds a reading only if its peak stands out and is steady; MeasuredSampleRate
 * derives a sample rate from a held ratio.
 */
#include "dsp/reference_receiver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "dsp/peak_estimate.h"

// Reads the levels as they stand, so ComputeSpectrum must have run on the reference with the same
// transform_length.
ReferenceReading ReadReferenceSpectrum(const Receiver& reference, int transform_length,
                                       const ReferenceSettings& settings) {
  const SpectrumLevels& levels = reference.Levels();
  const int peak = FirstStrongest(levels, 0, kDisplayBins);
  const Extended strongest = levels.Level(peak);
  // The Hann window of n entries spreads a tone over 2 x 256 / n bins each
  // side of its own in the 256-point transform; one more for the tone
  // falling between bins.
  const int lobe = (2 * 256 + transform_length - 1) / transform_length + 1;
  // 256 entries give a lobe of 3 bins, 16 give 33. Minus infinity remains when the lobe leaves no
  // bins outside it or those are silent.
  Extended others = -std::numeric_limits<Extended>::infinity();
  if (peak - lobe > 0) others = levels.Level(FirstStrongest(levels, 0, peak - lobe));
  if (peak + lobe + 1 < kDisplayBins)
    others = std::max(others, levels.Level(FirstStrongest(levels, peak + lobe + 1, kDisplayBins)));

  ReferenceReading reading;
  reading.level = strongest;
  reading.peak_hz = FinePeakFrequency(reference, peak, transform_length);
  // A maximum in an edge bin may be the skirt of a tone outside the display.
  const bool inside = peak > 0 && peak < kDisplayBins - 1;
  // Comparisons written so that a NaN (silence gives minus infinity levels)
  // fails them.
  const bool clear_of_others = others == -std::numeric_limits<Extended>::infinity()
                                   ? std::isfinite(strongest)
                                   : strongest - others >= kReferenceMarginOverOthers;
  const bool above_floor = strongest - DisplayedNoiseFloor(reference) >= kReferenceMarginOverFloor;
  reading.held = inside && clear_of_others && above_floor && std::isfinite(reading.peak_hz) &&
                 reading.peak_hz > 0;
  if (reading.held) {
    // A 1000 Hz reference read at 1001 Hz gives a factor of 1000/1001, or else an offset of -1 Hz.
    reading.correction = settings.correction == ReferenceCorrection::Ratio
                             ? settings.frequency_hz / reading.peak_hz
                             : settings.frequency_hz - reading.peak_hz;
  }
  return reading;
}

std::optional<Extended> MeasuredSampleRate(const ReferenceSettings& settings,
                                           const ReferenceReading& reading, Extended centre_hz,
                                           Extended rate_hz) {
  if (!reading.held || settings.correction != ReferenceCorrection::Ratio) return std::nullopt;
  // The receiver shows a carrier of true frequency f at
  //   centre (1 - nominal / rate) + f nominal / real rate,
  // its oscillator stepping centre / rate a sample and its bins counted at
  // the nominal rate; solved for the real rate.
  const Extended seen = reading.peak_hz - centre_hz * (1 - kNominalInputRate / rate_hz);
  if (!(seen > 0)) return std::nullopt;
  // With rate_hz at the nominal rate the centre term vanishes, and 1000 Hz seen at 1001 Hz gives
  // 1000/1001 of nominal.
  return kNominalInputRate * settings.frequency_hz / seen;
}

ReferenceReceiver::ReferenceReceiver(Receiver& main, const ReferenceSettings& settings)
    : main_(main), settings_(settings) {
  reference_.SetDecimalSeparator(main.DecimalSeparator());
  reference_.SetStartControls();
  reference_.SetScanWidth(settings_.mode.value_or(main_.ScanMode()));
  Follow();
}

// Calls a setter only on a change, since SetInterval restarts the tick count and SetScanWidth the
// chain's filling. The scan width precedes the centre, whose lower limit is taken from OutputRate.
void ReferenceReceiver::Follow() {
  Receiver& r = reference_;
  if (r.SampleRate() != main_.SampleRate()) r.SetSampleRate(main_.SampleRate());
  const std::uint8_t mode = settings_.mode.value_or(main_.ScanMode());
  if (r.ScanMode() != mode) r.SetScanWidth(mode);
  if (r.Gain() != main_.Gain()) r.SetGain(main_.Gain());
  if (r.Interval() != main_.Interval()) r.SetInterval(main_.Interval());
  // A reference below the scan width's lowest centre is seen off-centre.
  const Extended centre = std::max(settings_.frequency_hz, 0.4L * r.OutputRate());
  if (r.CentreFreq() != centre) r.SetCentreFreq(centre);
}

void ReferenceReceiver::ProcessBlocks(std::span<const std::int16_t> main_samples,
                                      std::span<const std::int16_t> reference_samples) {
  std::size_t i = 0;
  while (i < main_samples.size()) {
    const std::size_t run = std::min(main_samples.size() - i, std::size_t(main_.SamplesToTick()));
    // The reference goes first, so that when the main receiver's tick runs, both have taken the
    // same stretch of input. With 100 samples to the tick, a block of 300 is split into 100 and
    // 200.
    reference_.ProcessSamples(reference_samples.subspan(i, run));
    main_.ProcessSamples(main_samples.subspan(i, run));
    i += run;
  }
}

void ReferenceReceiver::ProcessSamples(std::span<const std::int16_t> samples) {
  Follow();
  if (!settings_.second_channel) {
    ProcessBlocks(samples, samples);
    return;
  }
  std::size_t i = 0;
  // A block may end inside a frame; the sample kept from the last one pairs with this one's first.
  if (half_frame_ && !samples.empty()) {
    ProcessPair(*half_frame_, samples[0]);
    half_frame_.reset();
    i = 1;
  }
  while (i + 1 < samples.size()) {
    const std::size_t frames = std::min((samples.size() - i) / 2, first_channel_.size());
    for (std::size_t f = 0; f < frames; ++f, i += 2) {
      first_channel_[f] = samples[i];
      second_channel_[f] = samples[i + 1];
    }
    ProcessBlocks(std::span(first_channel_).first(frames),
                  std::span(second_channel_).first(frames));
  }
  // Five samples make two frames and leave the fifth for the next call; an empty block leaves a
  // kept sample untouched.
  if (i < samples.size()) half_frame_ = samples[i];
}

ReferenceReading ReferenceReceiver::Read(int transform_length) {
  reference_.ComputeSpectrum(transform_length);
  ReferenceReading reading = ReadReferenceSpectrum(reference_, transform_length, settings_);
  // The first reading has no predecessor and is never held; nor is one next to silence, as an
  // infinite or NaN difference fails the comparison.
  const bool steady = last_level_ && std::abs(reading.level - *last_level_) <= kReferenceSteadiness;
  last_level_ = reading.level;
  if (!steady) {
    reading.held = false;
    reading.correction = 0;
  }
  return reading;
}
