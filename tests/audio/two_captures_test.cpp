#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/capture.h"
#include "audio/demo_backend.h"
#include "audio/demo_signal.h"
#include "gui/capture_pump.h"
#include "tests/audio/capture_fixture.h"
#include "tests/audio/event_loop.h"
#include "tests/audio/sample_tap.h"

// Two captures side by side in one process (a reference and an unknown):
// each has its own input, buffers, wake-up, handle and reports.
namespace {

// The first count samples of the demo input with that seed.
std::vector<std::int16_t> DemoSamples(std::uint32_t seed, std::size_t count) {
  DemoSignal signal(seed);
  std::vector<std::int16_t> samples(count);
  signal.Fill(samples.data(), count);
  return samples;
}

// One input as the window has it: a demo backend, the capture on it, the
// receiver's tap, what the capture reported, and the pump on the event loop.
struct Input {
  explicit Input(std::uint32_t seed) : demo(seed) {}

  const std::vector<std::int16_t>& Samples() { return tap.Samples(); }
  void DeliverTheRest() {
    RunEventLoopUntil([this] { return capture.DeliverBuffers(tap) == 0; });
  }

  DemoBackend demo;
  RecordingObserver observer;
  SampleTap tap;
  Capture capture{&demo, &observer};
  CapturePump pump{capture, tap};
};

constexpr std::size_t kHalfASecond = 4000;

class TwoCaptures : public testing::Test {
 protected:
  Input first{7};
  Input second{8};
};

TEST_F(TwoCaptures, RunAtOnceAndEachGetsItsOwnSamplesInOrder) {
  first.capture.Open(0, 8000);
  second.capture.Open(0, 8000);
  ASSERT_TRUE(first.capture.IsOpen());
  ASSERT_TRUE(second.capture.IsOpen());

  ASSERT_TRUE(RunEventLoopUntil([&] {
    return first.Samples().size() >= kHalfASecond && second.Samples().size() >= kHalfASecond;
  }));
  first.capture.Close();
  second.capture.Close();
  first.DeliverTheRest();
  second.DeliverTheRest();

  EXPECT_EQ(first.Samples(), DemoSamples(7, first.Samples().size()));
  EXPECT_EQ(second.Samples(), DemoSamples(8, second.Samples().size()));
  EXPECT_NE(DemoSamples(7, kHalfASecond), DemoSamples(8, kHalfASecond));
  EXPECT_EQ(first.tap.TickPositions(), EveryTick(first.Samples().size()));
  EXPECT_EQ(second.tap.TickPositions(), EveryTick(second.Samples().size()));
  for (Input* input : {&first, &second}) {
    EXPECT_EQ(input->capture.SamplesLost(), 0u);
    EXPECT_TRUE(input->observer.boxes.empty());
  }
}

TEST_F(TwoCaptures, OneRefusedOrClosedLeavesTheOtherRunningAndToldNothing) {
  first.capture.Open(0, 8000);
  second.capture.Open(1, 8000);
  EXPECT_TRUE(first.capture.IsOpen());
  EXPECT_FALSE(second.capture.IsOpen());
  EXPECT_EQ(second.observer.boxes, std::vector<std::string>{"SOUNDCARD: Invalid device"});

  ASSERT_TRUE(RunEventLoopUntil([&] { return first.Samples().size() >= kHalfASecond; }));
  second.capture.Open(0, 8000);
  ASSERT_TRUE(second.capture.IsOpen());
  first.capture.Close();
  first.DeliverTheRest();
  const std::size_t first_got = first.Samples().size();

  ASSERT_TRUE(RunEventLoopUntil([&] { return second.Samples().size() >= kHalfASecond; }));
  EXPECT_EQ(first.Samples().size(), first_got);
  EXPECT_TRUE(second.capture.IsOpen());
  second.capture.Close();
  second.DeliverTheRest();
  EXPECT_EQ(first.Samples(), DemoSamples(7, first_got));
  EXPECT_EQ(second.Samples(), DemoSamples(8, second.Samples().size()));
  EXPECT_TRUE(first.observer.boxes.empty());
  EXPECT_EQ(second.observer.boxes.size(), 1u);
}

}  // namespace
