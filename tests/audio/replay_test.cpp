/*
 * Plays recordings through the capture code in place of a sound card and checks what reaches the
 * tap and the observer. The fixture writes a one-second file, opens a ReplayBackend on it and
 * hands that to capture; a CapturePump and the event loop then move the buffers along while a test
 * waits for a condition. Capture is given a bare pointer to its backend, so a backend has to
 * outlive its use there, which sets the order of steps in TearDown and in the two-channel test.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/capture.h"
#include "audio/capture_device_names.h"
#include "audio/paced_device.h"
#include "audio/replay_backend.h"
#include "gui/capture_pump.h"
#include "tests/audio/capture_fixture.h"
#include "tests/audio/event_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

// A source that breaks off part-way, as a damaged file does.
class BrokenSource final : public PacedSource {
 public:
  // Hands out what is left, up to count, and then zero. Error() returns its text from the outset,
  // while the test wants every sample delivered, so the text may only count once the samples have
  // run out.
  std::size_t Fill(std::int16_t* out, std::size_t count) override {
    const std::size_t n = std::min(count, samples.size() - given);
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(given), n, out);
    given += n;
    return n;
  }
  std::string Error() const override { return "Read error in rec.wav: unexpected end of data"; }

  std::vector<std::int16_t> samples = Pattern(700);
  std::size_t given = 0;
};

class BrokenBackend final : public CaptureBackend {
 public:
  std::vector<std::string> DeviceNames() override { return {"broken"}; }
  // Ignores the device number and the format. The source is a member of the backend, so its
  // position does not start over with another Open.
  CaptureOpenResult Open(std::int32_t, const PcmWaveFormat&, BufferFiller& filler) override {
    return {std::make_unique<PacedDevice>(source, filler), {}};
  }
  BrokenSource source;
};

// A 16-bit WAV at 8000 frames a second of interleaved samples.
void WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
              int channels) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  // sf_write_short counts single samples, not frames, so the size of the vector is right for one
  // channel and for two. A failed ASSERT_ leaves only this helper; the caller goes on.
  ASSERT_EQ(sf_write_short(out, samples.data(), static_cast<sf_count_t>(samples.size())),
            static_cast<sf_count_t>(samples.size()));
  sf_close(out);
}

class ReplayTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    // The process id keeps test processes that run at the same time from sharing a file.
    path_ = std::filesystem::temp_directory_path() /
            ("venno-replay-" + std::to_string(getpid()) + ".wav");
    WriteWav(path_, file_, 1);

    std::string error;
    backend_ = ReplayBackend::Open(path_.string(), error);
    ASSERT_NE(backend_, nullptr) << error;
    capture.SetBackend(backend_.get());
  }

  void TearDown() override {
    // The base class goes first, while the backend that capture points to still exists. Only then
    // is the backend released, and its file removed last.
    CaptureTest::TearDown();
    backend_.reset();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

  const std::vector<std::int16_t> file_ = Pattern(8000);  // one second
  std::filesystem::path path_;
  std::unique_ptr<ReplayBackend> backend_;
  BrokenBackend broken_;
};

TEST_F(ReplayTest, PlaysTheFileInRealTimeThenFallsSilentAndSaysItHasEnded) {
  EXPECT_EQ(capture.DeviceNames(),
            std::vector<std::string>{"Replay of " + path_.filename().string()});
  CapturePump pump(capture, tap);
  // Gives the observer the number of samples tapped so far, which is what ends is compared with
  // below: a report that came too early would carry a smaller number.
  observer.delivered = [this] { return TappedSamples().size(); };
  const auto start = Clock::now();
  Open();
  ASSERT_TRUE(capture.IsOpen());

  // Told once, with every sample of the file delivered by then.
  ASSERT_TRUE(RunEventLoopUntil([&] { return !observer.ends.empty(); }));
  EXPECT_EQ(observer.ends, std::vector<std::size_t>{file_.size()});
  // One second of sound, with 100 ms of slack. There is no upper limit, so a slow machine does not
  // fail the test.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
  // Two more periods bring nothing: the capture stays open and silent.
  const auto quiet_until = Clock::now() + 2 * PacedDevice::kPeriod;
  RunEventLoopUntil([&] { return Clock::now() >= quiet_until; });

  EXPECT_EQ(TappedSamples(), file_);
  EXPECT_EQ(TickPositions(), EveryTick(file_.size()));
  EXPECT_TRUE(capture.IsOpen());
  EXPECT_TRUE(observer.boxes.empty());
  EXPECT_EQ(observer.ends.size(), 1u);
}

TEST_F(ReplayTest, GoesOnWhereItStoppedAfterACloseAndReopen) {
  CapturePump pump(capture, tap);
  Open();
  ASSERT_TRUE(RunEventLoopUntil([this] { return TappedSamples().size() >= 2048; }));
  capture.Close();
  // Hands over the buffers still under way from the first run before the second begins, so that
  // the order of the samples holds.
  RunEventLoopUntil([this] { return DeliverBuffers() == 0; });
  Open();
  ASSERT_TRUE(RunEventLoopUntil([&] { return TappedSamples().size() >= file_.size(); }));
  // Equality with the whole file shows that nothing was lost, repeated or restarted across the
  // gap.
  EXPECT_EQ(TappedSamples(), file_);
}

TEST_F(ReplayTest, ReadErrorPartWayStopsTheCaptureAndSaysWhy) {
  capture.SetBackend(&broken_);
  CapturePump pump(capture, tap);
  Open();
  ASSERT_TRUE(RunEventLoopUntil([&] { return !observer.boxes.empty(); }));
  EXPECT_EQ(observer.boxes,
            std::vector<std::string>{"SOUNDCARD: Read error in rec.wav: unexpected end of data"});
  EXPECT_FALSE(capture.IsOpen());
  // Empties the buffers still waiting, so that the comparison below sees every sample given out
  // before the failure.
  RunEventLoopUntil([this] { return DeliverBuffers() == 0; });
  EXPECT_EQ(TappedSamples(), broken_.source.samples);
  // A failure is no end: the run is not to take it for a whole recording.
  EXPECT_TRUE(observer.ends.empty());
}

// Two channels, as a reference on the second takes them: whole frames, in
// real time (a second of frames takes a second, not half).
TEST_F(ReplayTest, TwoChannelsPlayAsInterleavedFrames) {
  const std::filesystem::path stereo = path_.string() + "-stereo.wav";
  const std::vector<std::int16_t> left = Pattern(8000, 2);
  const std::vector<std::int16_t> right = Pattern(8000, 3);
  std::vector<std::int16_t> frames;
  for (std::size_t i = 0; i < left.size(); ++i) {
    frames.push_back(left[i]);
    frames.push_back(right[i]);
  }
  WriteWav(stereo, frames, 2);

  std::string error;
  std::unique_ptr<ReplayBackend> two = ReplayBackend::Open(stereo.string(), error, 2);
  // Removed before the checks, so a failed one leaves no file behind. On POSIX systems a file that
  // is already open stays readable after its name is gone.
  std::filesystem::remove(stereo);
  ASSERT_NE(two, nullptr) << error;
  // Closed before the backend and the channel count change, so that the next Open picks up both
  // together.
  capture.Close();
  capture.SetBackend(two.get());
  capture.SetChannels(2);
  CapturePump pump(capture, tap);
  const auto start = Clock::now();
  Open();
  ASSERT_TRUE(capture.IsOpen()) << (observer.boxes.empty() ? "" : observer.boxes[0]);
  ASSERT_TRUE(RunEventLoopUntil([&] { return TappedSamples().size() >= frames.size(); }));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(TappedSamples(), frames);
  capture.Close();
  RunEventLoopUntil([this] { return DeliverBuffers() == 0; });
  // The local backend is destroyed when the test returns, before TearDown runs, so capture must
  // point to the fixture's own again by then.
  capture.SetBackend(backend_.get());
  capture.SetChannels(1);

  // A file of one channel has no second to give.
  EXPECT_EQ(ReplayBackend::Open(path_.string(), error, 2), nullptr);
  EXPECT_EQ(error, path_.string() + " has one channel: there is no channel 2");
}

}  // namespace
