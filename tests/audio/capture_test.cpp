#include "audio/capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/audio/capture_fixture.h"
#include "tests/audio/stand_in_backend.h"

namespace {

class StandInCaptureTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    capture.SetBackend(&backend);
  }

  // The device records samples; false if any found no buffer.
  bool Record(const std::vector<std::int16_t>& samples) {
    const std::uint64_t lost = capture.SamplesLost();
    backend.device->filler.Write(samples.data(), samples.size());
    return capture.SamplesLost() == lost;
  }

  // Drains like the event loop would, until nothing is left.
  void DeliverAll() {
    while (DeliverBuffers() > 0) {
    }
  }

  StandInBackend backend;
};

TEST_F(StandInCaptureTest, OpenQueuesAllBuffersAndStartsTheDeviceWithTheFormat) {
  Open();
  ASSERT_TRUE(capture.IsOpen());
  ASSERT_NE(backend.device, nullptr);
  EXPECT_TRUE(backend.device->started);
  EXPECT_EQ(backend.opened_format.formatTag, 1);
  EXPECT_EQ(backend.opened_format.channels, 1);
  EXPECT_EQ(backend.opened_format.samplesPerSecond, 8000u);
  EXPECT_EQ(backend.opened_format.bytesPerSecond, 16000u);
  EXPECT_EQ(backend.opened_format.blockAlign, 2);
  EXPECT_EQ(backend.opened_format.bitsPerSample, 16);
  // 64 buffers of 512 samples take 32768 samples without a loss, and no more.
  EXPECT_TRUE(Record(Pattern(64 * 512)));
  EXPECT_FALSE(Record(Pattern(1)));
  EXPECT_TRUE(observer.boxes.empty());
}

TEST_F(StandInCaptureTest, SamplesReachProcessSampleInOrderWithATickEvery256) {
  Open();
  const std::vector<std::int16_t> recorded = Pattern(5000);
  for (std::size_t i = 0; i < recorded.size(); i += 700) {
    const std::size_t n = std::min<std::size_t>(700, recorded.size() - i);
    backend.device->filler.Write(recorded.data() + i, n);
    DeliverBuffers();
  }
  // 5000 = 9 full buffers and 392 samples still in the device's hands.
  EXPECT_EQ(TappedSamples(), std::vector<std::int16_t>(recorded.begin(), recorded.begin() + 4608));
  capture.Close();
  DeliverAll();
  EXPECT_EQ(TappedSamples(), recorded);
  EXPECT_EQ(TickPositions(), EveryTick(5000));
}

// What DeliverCaptureBuffer makes of a returned buffer, written as the device left it.
struct ReturnedBuffer {
  const char* name;
  std::vector<std::uint8_t> bytes;  // the buffer's first bytes; empty: a pattern
  std::uint32_t recorded;
  std::vector<std::int16_t> expected;  // empty with a pattern: its first recorded / 2
};

void PrintTo(const ReturnedBuffer& c, std::ostream* out) {
  *out << c.name;
}

class ReturnedBufferTest : public StandInCaptureTest,
                           public testing::WithParamInterface<ReturnedBuffer> {};

TEST_P(ReturnedBufferTest, DeliversTheWholeWordsAndQueuesTheBufferAgain) {
  const ReturnedBuffer& c = GetParam();
  Open();
  const std::vector<std::int16_t> pattern = Pattern(512);
  ASSERT_TRUE(Record(pattern));
  // The open queued the buffers in order, so the first one filled is the first.
  CaptureBuffer& buffer = capture.Buffers()[0];
  std::copy(c.bytes.begin(), c.bytes.end(), buffer.data);
  buffer.bytesRecorded = c.recorded;

  EXPECT_EQ(DeliverBuffers(), 1);

  std::vector<std::int16_t> expected = c.expected;
  if (c.bytes.empty()) expected.assign(pattern.begin(), pattern.begin() + c.recorded / 2);
  EXPECT_EQ(TappedSamples(), expected);
  // Queued again: the device has all 64 buffers for the next 32768 samples.
  EXPECT_TRUE(Record(Pattern(64 * 512)));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ReturnedBufferTest,
    testing::Values(ReturnedBuffer{"Empty", {}, 0, {}}, ReturnedBuffer{"OneByte", {0x34}, 1, {}},
                    ReturnedBuffer{"OddLastByteIgnored", {}, 1023, {}},
                    ReturnedBuffer{"Full", {}, 1024, {}},
                    ReturnedBuffer{"Minimum", {0x00, 0x80}, 2, {-32768}},
                    ReturnedBuffer{"Maximum", {0xFF, 0x7F}, 2, {32767}},
                    ReturnedBuffer{"LittleEndian", {0x01, 0x02, 0xFE, 0xFF}, 4, {0x0201, -2}}),
    [](const testing::TestParamInfo<ReturnedBuffer>& info) { return info.param.name; });

TEST_F(StandInCaptureTest, RecordedBytesBeyondTheBufferAreNotRead) {
  Open();
  ASSERT_TRUE(Record(Pattern(512)));
  capture.Buffers()[0].bytesRecorded = 4096;
  DeliverBuffers();
  EXPECT_EQ(TappedSamples().size(), 512u);
}

// The open and close steps that leave the capture as it was.
struct OpenCase {
  const char* name;
  Extended sample_rate;
  std::int32_t device;
  bool refuse;      // the device is there but will not open
  bool throws;      // "Range check error"
  const char* box;  // the error box, or null for none
  int opens;        // how often the backend was asked
};

TEST_F(StandInCaptureTest, OpensThatLeaveTheCaptureClosed) {
  const OpenCase cases[] = {
      {"rate 0", 0, 0, false, false, nullptr, 0},
      {"device beyond the list", 8000, 1, false, false, "SOUNDCARD: Invalid device", 1},
      {"device in use", 8000, 0, true, false, "SOUNDCARD: Device unavailable", 1},
      {"device -1", 8000, -1, false, true, nullptr, 0},
      {"device -1 with rate 0", 0, -1, false, false, nullptr, 0},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    backend.opens = 0;
    backend.refusal = c.refuse ? "Device unavailable" : "";
    observer.boxes.clear();
    sample_rate = c.sample_rate;
    device_index = c.device;

    if (c.throws) {
      try {
        Open();
        ADD_FAILURE() << "no range error";
      } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Range check error");
      }
    } else {
      Open();
    }

    EXPECT_FALSE(capture.IsOpen());
    EXPECT_EQ(backend.opens, c.opens);
    EXPECT_EQ(observer.boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    capture.Close();
    EXPECT_FALSE(capture.IsOpen());
    EXPECT_EQ(DeliverBuffers(), 0);
  }
}

TEST_F(StandInCaptureTest, OpenWhenOpenAndCloseWhenClosedDoNothing) {
  capture.Close();
  EXPECT_FALSE(capture.IsOpen());

  Open();
  const CaptureHandle handle = capture.Handle();
  StandInDevice* device = backend.device;
  device_index = -1;  // not even looked at
  Open();
  EXPECT_EQ(capture.Handle(), handle);
  EXPECT_EQ(backend.opens, 1);
  EXPECT_EQ(backend.device, device);
  EXPECT_TRUE(Record(Pattern(64 * 512)));
}

TEST_F(StandInCaptureTest, BuffersHandedBackByTheCloseAreDeliveredAfterIt) {
  Open();
  const std::vector<std::int16_t> recorded = Pattern(700);
  ASSERT_TRUE(Record(recorded));
  const CaptureHandle handle = capture.Handle();

  capture.Close();
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(backend.device, nullptr);
  EXPECT_TRUE(TappedSamples().empty());

  // The full buffer, the partly filled one with its 188 samples, 62 empty ones.
  EXPECT_EQ(DeliverBuffers(), 64);
  EXPECT_EQ(TappedSamples(), recorded);
  // Their hand-back went nowhere: neither to the closed capture nor twice to the next one.
  EXPECT_FALSE(capture.AddBuffer(handle, &capture.Buffers()[0]));
  Open();
  EXPECT_TRUE(Record(Pattern(64 * 512)));
  EXPECT_FALSE(Record(Pattern(1)));
}

// A reopen before the handed-back buffers were delivered: they must not be
// queued while they wait, nor be lost afterwards.
TEST_F(StandInCaptureTest, ReopenBeforeDeliveryKeepsEachBufferInOnePlace) {
  Open();
  const std::vector<std::int16_t> before = Pattern(700, 7);
  ASSERT_TRUE(Record(before));
  capture.Close();
  Open();
  ASSERT_TRUE(capture.IsOpen());

  EXPECT_FALSE(Record(Pattern(1)));  // every buffer is still on its way to the program
  EXPECT_EQ(DeliverBuffers(), 64);
  EXPECT_EQ(TappedSamples(), before);

  const std::vector<std::int16_t> after = Pattern(64 * 512, 8);
  EXPECT_TRUE(Record(after));
  DeliverAll();
  std::vector<std::int16_t> expected = before;
  expected.insert(expected.end(), after.begin(), after.end());
  EXPECT_EQ(TappedSamples(), expected);
}

TEST_F(StandInCaptureTest, HeldUpUserInterfaceLosesSamplesAndCountsThem) {
  Open();
  const std::uint64_t lost_before = capture.SamplesLost();
  const std::vector<std::int16_t> recorded = Pattern(64 * 512 + 1000);
  for (std::size_t i = 0; i < recorded.size(); i += 100)
    backend.device->filler.Write(recorded.data() + i,
                                 std::min<std::size_t>(100, recorded.size() - i));
  EXPECT_EQ(capture.SamplesLost() - lost_before, 1000u);

  EXPECT_EQ(DeliverBuffers(), 64);
  EXPECT_EQ(TappedSamples(), std::vector<std::int16_t>(recorded.begin(), recorded.end() - 1000));
  EXPECT_EQ(observer.lost_reports, std::vector<std::uint64_t>{capture.SamplesLost()});

  // Once the buffers are back, nothing more is lost and nothing is reported again.
  EXPECT_TRUE(Record(Pattern(512)));
  EXPECT_EQ(DeliverBuffers(), 1);
  EXPECT_EQ(observer.lost_reports.size(), 1u);
}

TEST_F(StandInCaptureTest, FailedDeviceIsClosedAndReportedAndAnotherOpens) {
  Open();
  const std::vector<std::int16_t> recorded = Pattern(300);
  ASSERT_TRUE(Record(recorded));
  backend.device->filler.Fail("USB device gone");
  backend.device->filler.Fail("a later failure");

  DeliverBuffers();
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(backend.device, nullptr);
  EXPECT_EQ(observer.boxes, std::vector<std::string>{"SOUNDCARD: USB device gone"});
  DeliverAll();
  EXPECT_EQ(TappedSamples(), recorded);

  Open();
  ASSERT_TRUE(capture.IsOpen());
  EXPECT_TRUE(Record(Pattern(64 * 512)));
  DeliverAll();
  EXPECT_EQ(observer.boxes.size(), 1u);
}

TEST_F(StandInCaptureTest, WatchdogClosesADeviceThatStoppedOnItsOwn) {
  const auto start = std::chrono::steady_clock::now();
  Open();
  ASSERT_TRUE(Record(Pattern(512)));
  DeliverBuffers();

  // A silent but working device, such as a finished replay, stays open.
  capture.Check(start + kSilentDeviceLimit * 10);
  EXPECT_TRUE(capture.IsOpen());

  backend.device->active = false;
  capture.Check(std::chrono::steady_clock::now() + kSilentDeviceLimit / 2);
  EXPECT_TRUE(capture.IsOpen());
  capture.Check(std::chrono::steady_clock::now() + kSilentDeviceLimit);
  EXPECT_FALSE(capture.IsOpen());
  ASSERT_EQ(observer.boxes.size(), 1u);
  EXPECT_EQ(observer.boxes[0], std::string("SOUNDCARD: ") + kDeviceStoppedText);
}

TEST_F(StandInCaptureTest, ShutDownDropsWhatIsStillOnItsWayAndLeavesTheBuffersForTheNextOpen) {
  Open();
  ASSERT_TRUE(Record(Pattern(1000)));
  capture.Close();
  capture.DiscardBuffers();
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(DeliverBuffers(), 0);
  EXPECT_TRUE(TappedSamples().empty());
  Open();
  EXPECT_TRUE(Record(Pattern(64 * 512)));
  EXPECT_FALSE(Record(Pattern(1)));
}

}  // namespace
