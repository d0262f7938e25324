#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/capture.h"
#include "audio/capture_device_names.h"
#include "audio/portaudio_backend.h"
#include "tests/audio/capture_fixture.h"
#include "tests/audio/raw_sample_file.h"
#include "tests/audio/tone.h"

// Real capture through PortAudio and ALSA with no sound hardware: the devices
// of tests/audio/vennotest.conf, which ctest names in ALSA_CONFIG_PATH.
namespace {

class AlsaCapture : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    names_ = capture.DeviceNames();
    if (std::find(names_.begin(), names_.end(), "vennotest") == names_.end())
      GTEST_SKIP() << "needs ALSA_CONFIG_PATH=tests/audio/vennotest.conf (run through ctest)";
  }

  std::int32_t NumberOf(const std::string& name) const {
    return static_cast<std::int32_t>(std::find(names_.begin(), names_.end(), name) -
                                     names_.begin());
  }

  // The file device delivers as fast as it is read: the 64 buffers are full
  // as soon as samples begin to be lost.
  bool WaitUntilAllBuffersAreFull(std::uint64_t lost_before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (capture.SamplesLost() == lost_before) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // vennotest reading file: opened, its 64 buffers left to fill, delivered
  // and closed.
  void CaptureFile(const std::string& name, const std::vector<std::int16_t>& file) {
    RawSampleFile raw(name, file);
    device_index = NumberOf("vennotest");
    const std::uint64_t lost_before = capture.SamplesLost();
    Open();
    ASSERT_TRUE(capture.IsOpen()) << (observer.boxes.empty() ? "" : observer.boxes[0]);
    ASSERT_TRUE(WaitUntilAllBuffersAreFull(lost_before));
    EXPECT_EQ(DeliverBuffers(), 64);
    capture.Close();
    DeliverBuffers();
  }

  std::vector<std::string> names_;
};

TEST_F(AlsaCapture, ListsEveryInputDeviceByItsFullNameInOrder) {
  const std::vector<std::string> expected = {"venno_a_capture_device_with_a_long_name_card_1",
                                             "venno_a_capture_device_with_a_long_name_card_2",
                                             "vennotest", "default"};
  EXPECT_EQ(names_, expected);
  std::ostringstream printed;
  PrintCaptureDevices(capture.DeviceNames(), printed);
  EXPECT_EQ(printed.str(),
            "0: venno_a_capture_device_with_a_long_name_card_1\n"
            "1: venno_a_capture_device_with_a_long_name_card_2\n"
            "2: vennotest\n"
            "3: default\n");
}

TEST_F(AlsaCapture, DeviceNumberBeyondTheListGivesThePlatformText) {
  device_index = static_cast<std::int32_t>(names_.size());
  Open();
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(observer.boxes, std::vector<std::string>{"SOUNDCARD: Invalid device"});
}

// What fn writes on standard error, at the descriptor: the sound libraries
// write there directly.
template <typename Fn>
std::string StandardErrorOf(Fn fn) {
  std::fflush(stderr);
  char name[] = "/tmp/venno-stderr-XXXXXX";
  const int file = mkstemp(name);
  const int saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  fn();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(file);
  std::ifstream in(name);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(name);
  return text;
}

// A card that went after it was listed (its file is gone): the first open
// says why, a retry says nothing, nor do the libraries under it.
TEST_F(AlsaCapture, ARetryOfAGoneDeviceIsSilent) {
  setenv("VENNO_INFILE", "/nonexistent/vennotest.raw", 1);
  device_index = NumberOf("vennotest");
  const struct {
    bool retrying;
    std::size_t boxes;
    bool quiet;
  } cases[] = {{false, 1, false}, {true, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.retrying ? "retrying" : "first open");
    observer.boxes.clear();
    capture.SetRetrying(c.retrying);
    const std::string printed = StandardErrorOf([&] { Open(); });
    EXPECT_FALSE(capture.IsOpen());
    EXPECT_EQ(observer.boxes.size(), c.boxes);
    EXPECT_EQ(printed.empty(), c.quiet) << printed;
  }
  unsetenv("VENNO_INFILE");
}

// "vennotest" comes after an output-only device in PortAudio's list, so a
// device number taken as PortAudio's index would open the wrong device.
TEST_F(AlsaCapture, FileSamplesReachProcessSampleInOrderWithTicks) {
  const std::vector<std::int16_t> file = Pattern(3 * 64 * 512);
  CaptureFile("vennotest-order", file);
  const std::size_t captured = 64 * 512;
  ASSERT_GE(TappedSamples().size(), captured);
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + captured, TappedSamples().begin()));
  TickPositions().resize(captured / 256);
  EXPECT_EQ(TickPositions(), EveryTick(captured));
  EXPECT_TRUE(observer.boxes.empty());
}

TEST_F(AlsaCapture, DeviceAtAnotherRateIsConvertedToTheNominalRate) {
  // As if the card took only 48000 samples a second.
  PortAudioBackend at48000({48000});
  capture.SetBackend(&at48000);
  CaptureFile("vennotest-48000", Tone(1000, 48000, 10000, 48000 * 6));
  capture.SetBackend(nullptr);

  // Unconverted, the 1000 Hz tone would arrive as 6000 Hz.
  const ToneFit fit = FitTone(TappedSamples(), 1000, 64 * 512, 1000, 8000);
  EXPECT_NEAR(fit.amplitude, 10000, 100);
  EXPECT_LT(fit.residual_rms, 20);
}

// The card opened for two channels, as a reference on the second asks:
// frames whole and in order, at the card's rate and converted from 48000.
TEST_F(AlsaCapture, TwoChannelsArriveAsWholeFrames) {
  const std::vector<std::int16_t> file = Pattern(2 * 3 * 64 * 512, 4);
  capture.SetChannels(2);
  CaptureFile("vennotest-stereo", file);
  const std::size_t captured = 64 * 512;
  ASSERT_GE(TappedSamples().size(), captured);
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + captured, TappedSamples().begin()));
}

TEST_F(AlsaCapture, TwoChannelsAtAnotherRateAreConvertedEachOnItsOwn) {
  PortAudioBackend at48000({48000});
  capture.SetBackend(&at48000);
  capture.SetChannels(2);
  const std::vector<std::int16_t> left = Tone(1000, 48000, 10000, 48000 * 6);
  const std::vector<std::int16_t> right = Tone(1500, 48000, 5000, 48000 * 6);
  std::vector<std::int16_t> frames;
  for (std::size_t i = 0; i < left.size(); ++i) {
    frames.push_back(left[i]);
    frames.push_back(right[i]);
  }
  CaptureFile("vennotest-stereo-48000", frames);
  capture.SetBackend(nullptr);

  std::vector<std::int16_t> first, second;
  for (std::size_t i = 0; i + 1 < TappedSamples().size(); i += 2) {
    first.push_back(TappedSamples()[i]);
    second.push_back(TappedSamples()[i + 1]);
  }
  const ToneFit fit_first = FitTone(first, 1000, 32 * 512, 1000, 8000);
  const ToneFit fit_second = FitTone(second, 1000, 32 * 512, 1500, 8000);
  EXPECT_NEAR(fit_first.amplitude, 10000, 100);
  EXPECT_LT(fit_first.residual_rms, 20);
  EXPECT_NEAR(fit_second.amplitude, 5000, 50);
  EXPECT_LT(fit_second.residual_rms, 20);
}

}  // namespace
