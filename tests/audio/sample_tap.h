#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/receiver.h"
#include "dsp/sample_sink.h"
#include "dsp/tick_observer.h"

// Where the capture delivers in the tests: every sample, in order, on its way
// into a receiver, and the number of samples delivered at each of its ticks.
class SampleTap : public SampleSink, public TickObserver {
 public:
  SampleTap() {
    receiver_.SetSampleRate(8000);
    receiver_.SetStartControls();
    receiver_.SetTickObserver(this);
  }

  void ProcessSamples(std::span<const std::int16_t> samples) override {
    for (const std::int16_t sample : samples) {
      samples_.push_back(sample);
      receiver_.ProcessSample(sample);
    }
  }
  void OnTick() override { ticks_.push_back(samples_.size()); }

  std::vector<std::int16_t>& Samples() { return samples_; }
  std::vector<std::size_t>& TickPositions() { return ticks_; }

 private:
  Receiver receiver_;
  std::vector<std::int16_t> samples_;
  std::vector<std::size_t> ticks_;
};
