#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/capture.h"
#include "audio/capture_observer.h"
#include "dsp/extended.h"
#include "tests/audio/sample_tap.h"

class RecordingObserver final : public CaptureObserver {
 public:
  void ErrorBox(const std::string& text) override { boxes.push_back(text); }
  void SamplesLost(std::uint64_t total) override { lost_reports.push_back(total); }
  // The samples delivered by the time each end was told.
  void InputEnded() override { ends.push_back(delivered ? delivered() : 0); }

  std::vector<std::string> boxes;
  std::vector<std::uint64_t> lost_reports;
  std::function<std::size_t()> delivered;
  std::vector<std::size_t> ends;
};

// A capture as the window has one before it opens it, with the tap
// recording what reaches the receiver.
class CaptureTest : public testing::Test {
 protected:
  void TearDown() override {
    capture.Close();
    DeliverBuffers();
  }

  // The capture's calls as the window makes them: the receiver's device and
  // calibrated rate, and its samples delivered into the tap.
  void Open() { capture.Open(device_index, sample_rate); }
  int DeliverBuffers() { return capture.DeliverBuffers(tap); }
  std::vector<std::int16_t>& TappedSamples() { return tap.Samples(); }
  std::vector<std::size_t>& TickPositions() { return tap.TickPositions(); }

  RecordingObserver observer;
  SampleTap tap;
  Capture capture{nullptr, &observer};
  std::int32_t device_index = 0;
  Extended sample_rate = 8000;
};

// n samples that differ from their neighbours, so a gap or a repeat shows.
inline std::vector<std::int16_t> Pattern(std::size_t n, std::uint32_t seed = 1) {
  std::vector<std::int16_t> samples(n);
  std::uint32_t state = seed;
  for (auto& sample : samples) {
    state = state * 1664525u + 1013904223u;
    sample = static_cast<std::int16_t>(state >> 16);
  }
  return samples;
}

inline std::vector<std::size_t> EveryTick(std::size_t samples) {
  std::vector<std::size_t> ticks;
  for (std::size_t n = 256; n <= samples; n += 256) ticks.push_back(n);
  return ticks;
}
