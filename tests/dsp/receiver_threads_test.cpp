/*
 * Runs two differently tuned receivers first one after the other, then at the same time on two
 * threads, and requires the same bits both ways. State shared between receivers, such as a common
 * scratch buffer, would show up as a difference. A seed fixes the input, so a run can be repeated
 * exactly. An observer takes a spectrum at each tick while the blocks are fed in, and the levels
 * are compared together with the final history.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <latch>
#include <memory>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "dsp/receiver.h"

namespace {

// What one receiver listens to: its settings and its input, a few tones in noise.
struct Listening {
  const char* name;
  Extended centre;
  int mode;
  std::uint32_t seed;
  std::vector<double> tones_hz;
  std::int32_t spectrum_length;
};

// The two tones used here peak at 12000 together, which leaves about 20000, or 50 standard
// deviations of the noise, before the cast to 16 bits would overflow. Larger or additional tones
// need that margin checked again.
std::vector<std::int16_t> Input(const Listening& run, std::size_t count) {
  std::vector<std::int16_t> samples(count);
  std::mt19937 random(run.seed);
  std::normal_distribution<double> noise(0, 400);
  for (std::size_t i = 0; i < count; ++i) {
    double x = noise(random);
    for (double f : run.tones_hz) x += 6000 * std::sin(2 * std::numbers::pi * f * double(i) / 8000);
    samples[i] = static_cast<std::int16_t>(std::lround(x));
  }
  return samples;
}

// What a run leaves: the displayed levels of a spectrum taken at every tick,
// and the history at the end.
struct Outcome {
  std::vector<Extended> levels;
  std::vector<Extended> hist_i;
  std::vector<Extended> hist_q;
  int hist_index = 0;
};

class SpectrumEveryTick : public TickObserver {
 public:
  // Keeps references to the receiver and the level list, so both must outlive the last tick.
  SpectrumEveryTick(Receiver& receiver, std::int32_t length, std::vector<Extended>& levels)
      : receiver_(receiver), length_(length), levels_(levels) {}
  void OnTick() override {
    receiver_.ComputeSpectrum(length_);
    for (int i = 0; i < kDisplayBins; ++i) levels_.push_back(receiver_.DisplayLevel(i));
  }

 private:
  Receiver& receiver_;
  std::int32_t length_;
  std::vector<Extended>& levels_;
};

// The observer is attached after the settings and before the first block, so no tick of the input
// goes unrecorded. With 153600 samples the loop feeds 219 blocks of 700 and a last one of 300.
Outcome Receive(const Listening& run, const std::vector<std::int16_t>& input) {
  Outcome outcome;
  const auto receiver = std::make_unique<Receiver>();
  receiver->SetSampleRate(8000);
  receiver->SetCentreFreq(run.centre);
  receiver->SetScanWidth(static_cast<std::uint8_t>(run.mode));
  SpectrumEveryTick tick(*receiver, run.spectrum_length, outcome.levels);
  receiver->SetTickObserver(&tick);
  // Uneven blocks, as a sound card delivers them.
  for (std::size_t at = 0; at < input.size(); at += 700) {
    const std::size_t n = std::min<std::size_t>(700, input.size() - at);
    receiver->ProcessSamples(std::span(input).subspan(at, n));
  }
  outcome.hist_i.assign(receiver->HistI().begin(), receiver->HistI().end());
  outcome.hist_q.assign(receiver->HistQ().begin(), receiver->HistQ().end());
  outcome.hist_index = receiver->HistIndex();
  return outcome;
}

// The position of the first value that differs in any bit (the padding of
// an 80-bit value left out), or -1.
std::ptrdiff_t FirstDifference(const std::vector<Extended>& a, const std::vector<Extended>& b) {
  constexpr std::size_t kValueBytes = kExtendedIs80Bit ? 10 : sizeof(Extended);
  // Lists of unequal length count as differing at 0; two empty lists count as equal.
  if (a.size() != b.size()) return 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], kValueBytes) != 0) return std::ptrdiff_t(i);
  return -1;
}

void ExpectSame(const Outcome& together, const Outcome& alone) {
  EXPECT_EQ(FirstDifference(together.levels, alone.levels), -1);
  EXPECT_EQ(FirstDifference(together.hist_i, alone.hist_i), -1);
  EXPECT_EQ(FirstDifference(together.hist_q, alone.hist_q), -1);
  EXPECT_EQ(together.hist_index, alone.hist_index);
}

TEST(ReceiversOnThreads, EachGetsWhatItGetsAlone) {
  const Listening runs[2] = {
      {"wide", 1600, 0, 1, {1603.2, 2250.0}, 256},
      {"narrow", 1000, 9, 2, {1001.3, 998.9}, 51},
  };
  constexpr std::size_t kSamples = 256 * 600;
  const std::vector<std::int16_t> inputs[2] = {Input(runs[0], kSamples), Input(runs[1], kSamples)};

  const Outcome alone[2] = {Receive(runs[0], inputs[0]), Receive(runs[1], inputs[1])};
  ASSERT_EQ(alone[0].levels.size(), kSamples / 256 * kDisplayBins);
  // If both runs gave the same levels, a mix-up between the receivers could pass unnoticed.
  ASSERT_NE(FirstDifference(alone[0].levels, alone[1].levels), -1) << "two different runs";

  Outcome together[2];
  // Holds both threads until the second has arrived, so that the runs overlap instead of one
  // finishing while the other is still being created.
  std::latch start(2);
  std::vector<std::thread> threads;
  for (int k = 0; k < 2; ++k) {
    // The index is captured by value because the loop changes it. Each thread writes its own
    // outcome and only reads the shared runs and inputs.
    threads.emplace_back([&, k] {
      start.arrive_and_wait();
      together[k] = Receive(runs[k], inputs[k]);
    });
  }
  // The outcomes may be read only after both joins.
  for (std::thread& thread : threads) thread.join();

  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(runs[k].name);
    ExpectSame(together[k], alone[k]);
  }
}

}  // namespace
