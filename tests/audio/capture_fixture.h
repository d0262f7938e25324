#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/soundcard.h"
#include "audio/soundcard_observer.h"
#include "audio/wave_format.h"
#include "audio/wave_headers.h"
#include "dsp/down_converter.h"
#include "dsp/receiver_state.h"
#include "dsp/setters.h"
#include "tests/audio/sample_tap.h"

class RecordingObserver final : public SoundcardObserver {
 public:
  void ErrorBox(const std::string& text) override { boxes.push_back(text); }
  void SamplesLost(std::uint64_t total) override { lost_reports.push_back(total); }

  std::vector<std::string> boxes;
  std::vector<std::uint64_t> lost_reports;
};

// The state start-up leaves before it opens the capture, with the tap
// recording what reaches ProcessSample.
class CaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetReceiverState();
    SetStartControls();
    Rx.SampleRate = 8000;
    Rx.DeviceIndex = 0;
    AllocateCaptureBuffers();
    FillWaveFormat();
    SetSoundcardObserver(&observer);
    ResetTap();
  }

  void TearDown() override {
    CloseSoundcard();
    DeliverCaptureBuffers();
    FreeCaptureBuffers();
    SetWaveInBackend(nullptr);
    SetSoundcardObserver(nullptr);
    SetDisplayTickHook(nullptr, nullptr);
  }

  RecordingObserver observer;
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
