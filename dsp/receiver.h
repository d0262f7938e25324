#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/control_texts.h"
#include "dsp/down_converter.h"
#include "dsp/extended.h"
#include "dsp/sample_sink.h"
#include "dsp/setters.h"
#include "dsp/spectrum_analyser.h"
#include "dsp/spectrum_source.h"
#include "dsp/tick_observer.h"

// One receiver: the settings, the down-converter with its rings and history,
// and the spectrum analyser. It shares nothing that changes with any other
// receiver, so that any number can run at once, each on its own thread. It
// starts with every value zero; SetStartControls gives the working defaults.
class Receiver final : public SampleSink {
 public:
  Receiver() = default;
  // The observers it is given are not copied along with the chain.
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // Run after every 256th input sample; none runs nothing.
  void SetTickObserver(TickObserver* observer) { tick_observer_ = observer; }
  TickObserver* CurrentTickObserver() const { return tick_observer_; }
  // Where the setters publish their texts; with none they go nowhere.
  void SetSetterTextSink(SetterTextSink* sink) { text_sink_ = sink; }
  // The user's decimal separator, for the setters' texts and for the texts
  // the views show of this receiver. "." until set.
  void SetDecimalSeparator(std::string_view separator) { separator_ = separator; }
  std::string_view DecimalSeparator() const { return separator_; }

  // The only way the user-visible settings change. Each stores the value,
  // derives what depends on it and publishes its text. None checks its
  // argument: the callers keep values in range.
  void SetCentreFreq(Extended frequency);
  void SetGain(Extended gain);
  void SetInterval(std::uint32_t ticks);
  void SetPause(bool paused);
  void SetScanWidth(std::uint8_t mode);
  // The controls as the window's creation sets them: 1600 Hz, gain 0, the
  // widest scan width, its interval, running.
  void SetStartControls();

  // The sound card's calibrated rate and its device, from the settings file
  // and the setup; no text.
  void SetSampleRate(Extended rate) { settings_.SampleRate = rate; }
  void SetDeviceIndex(std::int32_t device) { settings_.DeviceIndex = device; }

  // Mixes one input sample down around CentreFreq, runs the decimators and,
  // after every 256th sample, the tick observer.
  void ProcessSample(std::int16_t sample);
  // The same for each sample of a block, in order.
  void ProcessSamples(std::span<const std::int16_t> samples) override;

  // Hann-windows the newest n (1..256) history entries, transforms them and
  // leaves the level of each display index in Levels.
  void ComputeSpectrum(std::int32_t n);
  // ComputeSpectrum takes its result from source instead of the history; none
  // computes it again.
  void SetSpectrumSource(SpectrumSource* source) { spectrum_source_ = source; }

  // The chain as it stands after samples_done input samples from the start
  // of a run with the present settings, save the rings' and history's values:
  // every counter and index, the oscillator at phase, every ring and the
  // history zero. Run over enough input before a point (ChainWarmUpSamples),
  // it is there exactly as a run from the start would be.
  void StartChainAt(std::int64_t samples_done, Extended phase);
  // How many input samples refill every ring and history entry a spectrum can
  // read, with the present scan width.
  std::int64_t ChainWarmUpSamples() const;
  // The counters as StartChainAt sets them, the rings, history and
  // oscillator left as they are: a render whose segments compute the spectra
  // keeps its display receiver's counters so, for the spans below.
  void SetChainCounters(std::int64_t samples_done);

  // Input samples since the chain began to fill: since the run's first, or
  // since the scan width last changed (the rings and history then hold the
  // other width's values, which no later spectrum should count on).
  std::int64_t SamplesFed() const { return chain_.SamplesFed; }
  // For ComputeSpectrum(n) after the latest sample fed (at a tick, the
  // tick's last): how many input samples before that one the middle of what
  // it analysed lies. The Hann weights are symmetric about entry n / 2 from
  // the oldest (the oldest weighs nothing), and each entry stands for the
  // input at its linear-phase filters' group delay: a tone whose frequency
  // changes linearly is read at its frequency of that moment.
  Extended SpectrumMiddleLag(std::int32_t n) const;
  // How many input samples, that latest one included, it reaches back over:
  // to the oldest input any entry with a weight read, filters included.
  std::int64_t SpectrumReach(std::int32_t n) const;
  // Whether it reaches back before the chain began to fill: not yet a
  // measurement of the signal alone.
  bool SpectrumWarmingUp(std::int32_t n) const { return SamplesFed() < SpectrumReach(n); }
  // With a sink, a narrow mode's pre-decimator hands its outputs to it, room
  // made beforehand, instead of on to the main filter: the costly front of
  // the chain (the oscillator, the mixing and the pre-decimator), for a
  // stretch of input on a thread of its own. Output j, counted from the
  // start of a run, comes with input sample 40 j + 39 and reads the 128
  // before it. None, the default, runs the whole chain.
  void SetRingInputSink(std::vector<RingInput>* sink) { ring_input_sink_ = sink; }
  // The main filter and history, given the pre-decimator's next output.
  void ProcessRingInput(const RingInput& input);
  // The oscillator's phase after one more sample, as ProcessSample moves it.
  static Extended NextPhase(Extended phase, Extended step) {
    const Extended sum = phase + step;
    // The usual cases without trunc, whose two switches of the rounding mode
    // cost more than the rest of the step; the results are the same.
    if (sum > 0 && sum < 1) return sum;
    if (sum >= 1 && sum < 2) return sum - 1;
    return sum - std::trunc(sum);
  }
  // The phase after count more samples, NextPhase after NextPhase: a render
  // finds each segment's starting phase so, ahead of its workers.
  static Extended AdvancePhase(Extended phase, Extended step, std::int64_t count);
  // The phase step of each sample: CentreFreq / SampleRate.
  Extended PhaseStep() const { return settings_.CentreFreq / settings_.SampleRate; }

  // The level (log power) of display index i after the last ComputeSpectrum.
  Extended DisplayLevel(int i) const { return spectrum_.Levels.Level(i); }
  const SpectrumLevels& Levels() const { return spectrum_.Levels; }

  // The tick's count of ticks since the last column; SetInterval restarts it.
  std::uint16_t TickCount() const { return tick_count_; }
  // Input samples until the next tick runs, 1 to 256.
  int SamplesToTick() const { return kTickSamples - chain_.SampleCount; }
  // Counts one tick; true when that completes the interval (the count
  // starts again): a dopplergram column is due, unless paused.
  bool CountTick() {
    if (++tick_count_ < settings_.Interval) return false;
    tick_count_ = 0;
    return true;
  }

  // The input's largest magnitude since the tick last lowered it.
  std::int32_t PeakLevel() const { return chain_.PeakLevel; }
  void SetPeakLevel(std::int32_t level) { chain_.PeakLevel = level; }

  Extended SampleRate() const { return settings_.SampleRate; }
  std::int32_t DeviceIndex() const { return settings_.DeviceIndex; }
  Extended CentreFreq() const { return settings_.CentreFreq; }
  std::uint8_t ScanMode() const { return settings_.ScanMode; }
  bool WideMode() const { return settings_.WideMode; }
  Extended OutputRate() const { return settings_.OutputRate; }
  std::uint8_t DecimationFactor() const { return settings_.DecimationFactor; }
  std::uint16_t FilterLength() const { return settings_.FilterLength; }
  const Extended* FilterTaps() const { return settings_.FilterTaps; }
  Extended Gain() const { return settings_.Gain; }
  std::uint32_t Interval() const { return settings_.Interval; }
  bool Paused() const { return settings_.Paused; }

  const std::array<Extended, 256>& HistI() const { return chain_.HistI; }
  const std::array<Extended, 256>& HistQ() const { return chain_.HistQ; }
  // Where the next history entry goes: the newest is just before it.
  std::uint16_t HistIndex() const { return chain_.HistIndex; }

 private:
  // Tests set up the states they start from through it.
  friend struct ReceiverTestAccess;

  void Publish(SetterControl control, const std::string& text);
  // ProcessSample after the oscillator: the mixing, the decimators, the tick.
  void MixAndFilter(std::int16_t sample, Extended sine, Extended cosine);
  // The main filter's step after its ring took an input: the decimation and,
  // when due, the next history entry.
  void MainFilterStep();
  // ProcessSamples for samples of which at most the last brings a tick.
  void ProcessRun(std::span<const std::int16_t> samples);
  // In input samples: from the latest sample fed back to the one that made
  // the newest history entry, from one entry to the next, and from an
  // entry's sample back to the oldest input its filters read.
  void EntrySpacing(std::int64_t& newest_back, std::int64_t& spacing, std::int64_t& span) const;

  ReceiverSettings settings_;
  DownConverterState chain_;
  OscillatorStep step_;
  // The oscillator's values for the samples of one run, at most a tick's.
  std::array<SplitExtended, kTickSamples> run_sines_{};
  std::array<SplitExtended, kTickSamples> run_cosines_{};
  SpectrumState spectrum_;
  HannWindow window_;
  std::uint16_t tick_count_ = 0;
  TickObserver* tick_observer_ = nullptr;
  SpectrumSource* spectrum_source_ = nullptr;
  std::vector<RingInput>* ring_input_sink_ = nullptr;
  SetterTextSink* text_sink_ = nullptr;
  std::string separator_ = ".";
};
