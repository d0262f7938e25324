/*
 * Writes a WAV file too long for its 32-bit size field and reads it back block by block, checking
 * the sample count, the final samples and that neither an error nor a warning is left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/recording_reader.h"
#include "tests/audio/recording_test_files.h"

namespace {

// A night's recording of more than 4 GB in plain WAV, its data size wrapped at
// 32 bits: every sample is read, to the last.
TEST(LargeRecordingTest, AWavBeyond4GBIsReadToItsEnd) {
  RecordingTempDir dir;
  const std::string path = dir.File("night.wav");
  std::vector<short> head(8000), tail(8000);
  // The two ramps run in opposite directions and agree only at i = 4000, so samples from the head
  // cannot pass for the tail.
  for (int i = 0; i < 8000; ++i) {
    head[std::size_t(i)] = short(i - 4000);
    tail[std::size_t(i)] = short(4000 - i);
  }
  if (!WriteOversizeWav(path, std::uint32_t(kOversizeDataBytes), head, tail))
    GTEST_SKIP() << "the temporary folder holds no file of more than 4 GB";
  std::string error;
  auto reader = RecordingReader::Open(path, error);
  ASSERT_NE(reader, nullptr) << error;

  std::vector<std::int16_t> block(1 << 16);
  std::vector<std::int16_t> last;
  std::int64_t total = 0;
  for (std::size_t got; (got = reader->Read(block.data(), block.size())) > 0;) {
    total += std::int64_t(got);
    // Appending before trimming keeps the latest 8000 samples even when a read returns fewer than
    // that.
    last.insert(last.end(), block.begin(), block.begin() + std::ptrdiff_t(got));
    if (last.size() > tail.size())
      last.erase(last.begin(), last.end() - std::ptrdiff_t(tail.size()));
  }
  // Two bytes make a sample, and the count exceeds what a signed 32-bit integer holds.
  EXPECT_EQ(total, std::int64_t(kOversizeDataBytes / 2));
  EXPECT_EQ(last, std::vector<std::int16_t>(tail.begin(), tail.end()));
  EXPECT_EQ(reader->Error(), "");
  EXPECT_EQ(reader->Warning(), "");
}

}  // namespace
