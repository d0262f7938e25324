/*
 * Runs a capture against a real ALSA device in real time, with a CapturePump delivering buffers
 * while the test turns the event loop. One test compares what arrives with the file the device
 * reads; the other kills the sound daemon and waits for the capture to close with a message. The
 * fixture looks the device up by name, because Open takes its position in the list.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "audio/capture.h"
#include "audio/capture_backend.h"
#include "audio/capture_device_names.h"
#include "gui/capture_pump.h"
#include "tests/audio/capture_fixture.h"
#include "tests/audio/event_loop.h"
#include "tests/audio/raw_sample_file.h"

// Real capture paced in real time: the ALSA device "vennopaced" reads the
// test's file at the pace of a private PulseAudio daemon. paced_capture.sh
// starts the daemon and runs these tests; without it they are skipped.
namespace {

class PacedCapture : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    // A skip in SetUp also keeps the test body from running.
    if (!std::getenv("VENNO_PACED")) GTEST_SKIP() << "run through paced_capture.sh";
    raw_ = std::make_unique<RawSampleFile>("vennopaced", file_);
    const std::vector<std::string> names = capture.DeviceNames();
    const auto found = std::find(names.begin(), names.end(), "vennopaced");
    ASSERT_NE(found, names.end()) << "the PulseAudio daemon is not reachable";
    device_index = static_cast<std::int32_t>(found - names.begin());
  }

  // 20000 samples last 2.5 s at 8000 Hz, more than the 16384 the first test waits for. Declared
  // before raw_, which is built from it, so it is destroyed after it.
  const std::vector<std::int16_t> file_ = Pattern(20000);
  std::unique_ptr<RawSampleFile> raw_;
};

TEST_F(PacedCapture, FileArrivesThroughThePumpWholeAndInOrder) {
  CapturePump pump(capture, tap);
  const std::uint64_t lost_before = capture.SamplesLost();
  Open();
  ASSERT_TRUE(capture.IsOpen()) << (observer.boxes.empty() ? "" : observer.boxes[0]);

  const std::size_t wanted = 32 * 512;  // 2 s
  EXPECT_TRUE(RunEventLoopUntil([&] { return TappedSamples().size() >= wanted; }));
  capture.Close();
  // The condition itself delivers what the close handed back, and the loop ends once a call finds
  // nothing left.
  RunEventLoopUntil([this] { return DeliverBuffers() == 0; });

  const std::vector<std::int16_t>& tapped = TappedSamples();
  ASSERT_GE(tapped.size(), wanted);
  // More may arrive than the file holds, so only the common length is compared.
  const std::size_t compared = std::min(tapped.size(), file_.size());
  EXPECT_TRUE(std::equal(file_.begin(), file_.begin() + compared, tapped.begin()));
  EXPECT_EQ(TickPositions(), EveryTick(tapped.size()));
  EXPECT_EQ(capture.SamplesLost(), lost_before);
  EXPECT_TRUE(observer.boxes.empty());
}

// Killing the daemon takes the device away as pulling out a USB card would.
TEST_F(PacedCapture, VanishedDeviceStopsTheCaptureWithAMessage) {
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime_dir, nullptr);
  pid_t daemon = 0;
  std::ifstream(std::string(runtime_dir) + "/pulse/pid") >> daemon;
  // An unreadable pid file leaves 0 here, and kill with 0 would signal the test's own process
  // group.
  ASSERT_GT(daemon, 0);

  CapturePump pump(capture, tap);
  Open();
  ASSERT_TRUE(capture.IsOpen());
  // Waits for two buffers' worth of samples, so the device is known to be running before its
  // daemon goes.
  ASSERT_TRUE(RunEventLoopUntil([this] { return TappedSamples().size() >= 1024; }));
  ASSERT_EQ(kill(daemon, SIGTERM), 0);

  EXPECT_TRUE(RunEventLoopUntil([&] { return !observer.boxes.empty(); }));
  EXPECT_FALSE(capture.IsOpen());
  // The same text the watchdog gives for a device that stops on its own.
  EXPECT_EQ(observer.boxes,
            std::vector<std::string>{std::string("SOUNDCARD: ") + kDeviceStoppedText});
}

}  // namespace
