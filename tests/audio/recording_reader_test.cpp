/*
 * Checks RecordingReader from the outside: a test writes a recording into its own temporary
 * folder, may then patch its header or cut or extend it, opens it and compares what comes out with
 * what went in. Samples are drained through ReadAll, and Error() and Warning() are looked at after
 * that where the fault shows only during reading. Expected output is 16-bit mono at 8000 Hz
 * whatever the file's depth, rate or channel count. The tables of cases hold the inputs and
 * expected texts, and the test bodies hold the steps they share.
 */
#include "audio/recording_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "tests/audio/recording_test_files.h"

namespace {

// Full-scale values, the extremes first, then a scramble that libFLAC cannot squeeze.
std::vector<short> TestSamples(std::size_t count) {
  // Both ends of the 16-bit range and the values next to zero come first, so a wrong scale, sign
  // or clamp shows within the first seven samples.
  std::vector<short> samples = {-32768, 32767, 0, -1, 1, -32767, 32766};
  std::uint32_t state = 12345;
  while (samples.size() < count) {
    // Unsigned arithmetic wraps at 32 bits by definition, so every run and platform gets the same
    // sequence. The upper half is taken because the low bits of such a generator repeat after
    // short periods.
    state = state * 1664525u + 1013904223u;
    samples.push_back(static_cast<short>(state >> 16));
  }
  // Matters for a count below seven: the loop then adds nothing and the fixed values are trimmed.
  samples.resize(count);
  return samples;
}

// Dividing by 32768 is exact in double and in float, so -32768 becomes -1.0 and a float file gives
// back the very same 16-bit values. ReadErrorTest relies on this when it compares the good part
// exactly.
std::vector<double> AsDoubles(const std::vector<short>& samples) {
  std::vector<double> out;
  for (short s : samples) out.push_back(s / 32768.0);
  return out;
}

// Reads to the end in uneven pieces, so chunk and buffer edges fall everywhere.
std::vector<std::int16_t> ReadAll(RecordingReader& reader) {
  // One round of the five sizes takes 9437 samples. A 10000-sample file therefore ends inside a
  // later request, for 4096 with 555 left, and the reader has to answer with a short count.
  static constexpr std::size_t kPieces[] = {1, 7, 4096, 5000, 333};
  std::vector<std::int16_t> all;
  // Has to hold the largest entry of kPieces, since Read writes straight into it.
  std::vector<std::int16_t> piece(5000);
  for (std::size_t i = 0;; ++i) {
    const std::size_t want = kPieces[i % std::size(kPieces)];
    const std::size_t got = reader.Read(piece.data(), want);
    EXPECT_LE(got, want);
    all.insert(all.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    // Only a count of zero ends the loop. A short count is accepted and followed by another
    // request, so the helper does not depend on how the reader splits its output.
    if (got == 0) break;
  }
  EXPECT_EQ(reader.Read(piece.data(), piece.size()), 0u) << "the end must stay the end";
  return all;
}

// Fills a path into an expected message. The text must contain {}: without it find gives npos and
// replace throws std::out_of_range. Only the first {} is replaced.
std::string WithPath(std::string text, const std::string& path) {
  return text.replace(text.find("{}"), 2, path);
}

// A fatal ASSERT_ needs a function returning void, so this helper can only record the failure,
// with the reader's own message. Callers must still assert that the pointer is not null before
// using it.
std::unique_ptr<RecordingReader> OpenOk(const std::string& path) {
  std::string error;
  auto reader = RecordingReader::Open(path, error);
  EXPECT_NE(reader, nullptr) << error;
  return reader;
}

// Lets WriteRecording deduce its sample type, which it cannot do from a vector. The span owns
// nothing: a temporary vector passed through it lives until the end of the full call expression,
// which is long enough for a write.
template <typename T>
std::span<const T> Span(const std::vector<T>& v) {
  return std::span<const T>(v);
}

// GoogleTest builds a new fixture for each test, so each has an empty folder of its own. The
// folder is a member and thus outlives the readers, which are locals of the test body.
class RecordingReaderTest : public testing::Test {
 protected:
  RecordingTempDir dir_;
};

// The name becomes the suffix of the test's name, where GoogleTest takes only letters, digits and
// underscores.
struct ContainerCase {
  const char* name;
  int format;
};

class RoundTripTest : public RecordingReaderTest,
                      public testing::WithParamInterface<ContainerCase> {};

TEST_P(RoundTripTest, SixteenBitAt8000IsBitExact) {
  // No extension, so the container has to be recognised from the file's content in all three
  // cases.
  const std::string path = dir_.File("rec");
  const std::vector<short> samples = TestSamples(10000);
  WriteRecording(path, GetParam().format, 8000, 1, Span(samples));

  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->FileRate(), 8000);
  EXPECT_EQ(reader->FileChannels(), 1);
  EXPECT_EQ(reader->FileFrames(), 10000);
  // 10000 frames / 8000 Hz = 1.25 s, a value that double holds exactly.
  EXPECT_DOUBLE_EQ(reader->DurationSeconds(), 1.25);
  const std::vector<std::int16_t> got = ReadAll(*reader);
  EXPECT_EQ(got, std::vector<std::int16_t>(samples.begin(), samples.end()));
  EXPECT_EQ(reader->Error(), "");
}

INSTANTIATE_TEST_SUITE_P(Containers, RoundTripTest,
                         testing::Values(ContainerCase{"Wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                         ContainerCase{"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                         ContainerCase{"Aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}),
                         [](const auto& info) { return std::string(info.param.name); });

// Integers are libsndfile's left-justified 32-bit values: the top 16 bits are the result
// before rounding.
struct ConversionCase {
  const char* name;
  int format;
  // Exactly one of ints and doubles is filled. An empty ints tells the test to write doubles,
  // which can also go beyond full scale.
  std::vector<int> ints;
  std::vector<double> doubles;
  std::vector<std::int16_t> expected;
};

// The files are at 8000 Hz and mono, so depth conversion is tested with neither resampling nor
// channel selection in play.
class ConversionTest : public RecordingReaderTest,
                       public testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, GivesRoundedSaturated16Bit) {
  const ConversionCase& c = GetParam();
  const std::string path = dir_.File("rec");
  if (c.ints.empty()) {
    WriteRecording(path, c.format, 8000, 1, Span(c.doubles));
  } else {
    WriteRecording(path, c.format, 8000, 1, Span(c.ints));
  }
  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadAll(*reader), c.expected);
  EXPECT_EQ(reader->Error(), "");
}

constexpr int kHalf = 0x8000;  // half a 16-bit step in a left-justified 32-bit value

// An integer divided by 65536 is the unrounded result: 0x10000 + kHalf is 1.5 and gives 2, while
// kHalf alone is 0.5 and gives 0. The values beside a tie are 0x100 away for 24-bit files, which
// keep only the top 24 bits, and 1 away for 32-bit files. Doubles are scaled by 32768, so 2.5 /
// 32768 is a tie that goes down to 2, and 1e30 saturates at 32767.
INSTANTIATE_TEST_SUITE_P(
    Depths, ConversionTest,
    testing::Values(
        ConversionCase{"Unsigned8",
                       SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                       {INT32_MIN, 0x7F000000, 0x01000000, -0x01000000, 0},
                       {},
                       {-32768, 32512, 256, -256, 0}},
        ConversionCase{"Signed8",
                       SF_FORMAT_AIFF | SF_FORMAT_PCM_S8,
                       {INT32_MIN, 0x7F000000, -0x01000000, 0x05000000},
                       {},
                       {-32768, 32512, -256, 1280}},
        // Ties go to the even neighbour; the top of the scale rounds up to 32768 and saturates.
        ConversionCase{"Int24",
                       SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                       {INT32_MIN, 0x7FFFFF00, kHalf, 0x10000 + kHalf, 0x10000 + kHalf - 0x100,
                        kHalf + 0x100, -kHalf, -(0x10000 + kHalf), 0x12345600},
                       {},
                       {-32768, 32767, 0, 2, 1, 1, 0, -2, 0x1234}},
        ConversionCase{"Int32",
                       SF_FORMAT_WAV | SF_FORMAT_PCM_32,
                       {INT32_MIN, INT32_MAX, kHalf, kHalf + 1, 0x10000 + kHalf, -(kHalf + 1),
                        0x12345678, -0x12348000},
                       {},
                       {-32768, 32767, 0, 1, 2, -1, 0x1234, -0x1234}},
        ConversionCase{"Flac24",
                       SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                       {INT32_MIN, 0x7FFFFF00, kHalf, 0x10000 + kHalf, -(kHalf + 0x100)},
                       {},
                       {-32768, 32767, 0, 2, -1}},
        ConversionCase{"Float",
                       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                       {},
                       {0.5, -1.0, 1.0, 1.5, -2.0, 1e30, 0.25 / 32768, 1.5 / 32768, 2.5 / 32768,
                        -0.75 / 32768, 32767.0 / 32768},
                       {16384, -32768, 32767, 32767, -32768, 32767, 0, 2, 2, -1, 32767}},
        ConversionCase{"Double",
                       SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
                       {},
                       {-1.0 - 1e-9, 1e300, -0.5 / 32768, 3.5 / 32768, -12345.0 / 32768},
                       {-32768, 32767, 0, 4, -12345}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter is the number of channels in the file.
class FirstChannelTest : public RecordingReaderTest, public testing::WithParamInterface<int> {};

TEST_P(FirstChannelTest, TakesTheFirstChannelOnly) {
  const int channels = GetParam();
  const std::size_t frames = 300;  // several chunks even with 1024 channels
  const std::vector<short> first = TestSamples(frames);
  std::vector<short> interleaved;
  for (std::size_t i = 0; i < frames; ++i) {
    interleaved.push_back(first[i]);
    // No other channel ever equals the first: ~x ^ c gives x only when c has all 16 low bits set,
    // and c stops at 1023. For a first sample of 0, channel 1 holds -2. A reader that picks the
    // wrong channel or mixes them therefore fails.
    for (int c = 1; c < channels; ++c) interleaved.push_back(static_cast<short>(~first[i] ^ c));
  }
  const std::string path = dir_.File("rec.wav");
  WriteRecording(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, channels, Span(interleaved));

  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->FileChannels(), channels);
  EXPECT_EQ(ReadAll(*reader), std::vector<std::int16_t>(first.begin(), first.end()));
  EXPECT_EQ(reader->Error(), "");
}

// 1024 is the largest count accepted; OpenErrorTest has 1025 refused.
INSTANTIATE_TEST_SUITE_P(Channels, FirstChannelTest, testing::Values(2, 255, 1024));

// The parameter is the file's sample rate; the output rate stays 8000 Hz.
class ResampleTest : public RecordingReaderTest, public testing::WithParamInterface<int> {};

// A 1000 Hz sine must come out at 8000 Hz as the same sine: count, frequency, amplitude
// and timing (no delay left in by the filter).
TEST_P(ResampleTest, SineKeepsFrequencyAmplitudeAndTiming) {
  const int rate = GetParam();
  const double seconds = 2.0;
  const double amplitude = 0.5;
  std::vector<double> sine(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < sine.size(); ++i)
    sine[i] = amplitude * std::sin(2 * std::numbers::pi * 1000.0 * i / rate);
  const std::string path = dir_.File("rec.wav");
  WriteRecording(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, Span(sine));

  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->FileRate(), rate);
  EXPECT_DOUBLE_EQ(reader->DurationSeconds(), seconds);
  const std::vector<std::int16_t> got = ReadAll(*reader);
  EXPECT_EQ(reader->Error(), "");
  // Two seconds give 16000 samples whatever the file's rate. Four samples either way are allowed
  // for rounding at the ends. This is fatal because the loop below means nothing on a stream of
  // the wrong length.
  ASSERT_NEAR(static_cast<double>(got.size()), 8000 * seconds, 4);

  // Away from the ends, where the abrupt start and stop ring.
  double worst = 0;
  // Leaves out 400 samples, or 50 ms, at each end. The bound is written as a sum because size() -
  // 400 would wrap round for a shorter result.
  for (std::size_t n = 400; n + 400 < got.size(); ++n) {
    // The ideal value comes from the output index alone, with no search for the best alignment, so
    // any delay counts as error. One sample late is 45 degrees at 1000 Hz, a difference of up to
    // about 12500 steps against the 3 allowed.
    const double want = amplitude * 32768 * std::sin(2 * std::numbers::pi * 1000.0 * n / 8000);
    worst = std::max(worst, std::abs(got[n] - want));
  }
  EXPECT_LT(worst, 3.0) << "largest difference from the ideal sine, in 16-bit steps";
}

// 6000 has to be converted upwards and the others downwards. 48000 and 96000 are whole multiples
// of 8000, while 44100 needs the ratio 80/441.
INSTANTIATE_TEST_SUITE_P(Rates, ResampleTest, testing::Values(6000, 44100, 48000, 96000));

class RateLimitTest : public RecordingReaderTest, public testing::WithParamInterface<int> {};

// These are the first and last rates accepted; OpenErrorTest covers 999 and 768001 just outside
// them.
TEST_P(RateLimitTest, AcceptsTheEdgeRates) {
  const int rate = GetParam();
  const std::string path = dir_.File("rec.wav");
  // A quarter of a second at either rate, 250 or 192000 samples, so the same 2000 output samples
  // are expected for both.
  WriteRecording(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1,
                 Span(std::vector<short>(rate / 4, 1000)));
  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  const std::vector<std::int16_t> got = ReadAll(*reader);
  EXPECT_NEAR(static_cast<double>(got.size()), 2000, 4);
  EXPECT_EQ(reader->Error(), "");
}

INSTANTIATE_TEST_SUITE_P(Limits, RateLimitTest, testing::Values(1000, 768000));

// For cases where only the header or the length matters, so the samples are constant. Zero frames
// gives a valid header with no data behind it.
void WriteWav(const std::string& path, int rate, int channels, std::size_t frames) {
  WriteRecording(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, channels,
                 Span(std::vector<short>(frames * channels, 100)));
}

// Offsets in the 44-byte header libsndfile writes for 16-bit PCM.
constexpr std::streamoff kChannelsAt = 22;
// The fields patched below are little-endian: the rate takes four bytes, the channel count and the
// block size two each.
constexpr std::streamoff kRateAt = 24;
constexpr std::streamoff kBlockAlignAt = 32;

// Describes a path that cannot be opened. make is a plain function pointer, so the lambdas in the
// table may not capture anything and get the path as their argument.
struct OpenErrorCase {
  const char* name;
  void (*make)(const std::string& path);
  const char* error;  // {} stands for the path
};

class OpenErrorTest : public RecordingReaderTest,
                      public testing::WithParamInterface<OpenErrorCase> {};

TEST_P(OpenErrorTest, GivesNoReaderAndOneClearLine) {
  const std::string path = dir_.File("rec.wav");
  GetParam().make(path);
  // A leftover text shows that Open replaces the caller's string and does not append to it or
  // leave it alone.
  std::string error = "stale";
  EXPECT_EQ(RecordingReader::Open(path, error), nullptr);
  EXPECT_EQ(error, WithPath(GetParam().error, path));
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenErrorTest,
    testing::Values(
        OpenErrorCase{"Missing", [](const std::string&) {},
                      "Cannot open {}: No such file or directory"},
        OpenErrorCase{"Folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                      "Cannot open {}: Is a directory"},
        // Neither may keep the caller waiting for a writer or for ever.
        OpenErrorCase{"FifoWithoutWriter", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
                      "{} is not a regular file"},
        OpenErrorCase{"LinkToADevice",
                      [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
                      "{} is not a regular file"},
        OpenErrorCase{"ZeroBytes", [](const std::string& p) { WriteText(p, ""); },
                      "{} is an empty file"},
        OpenErrorCase{"Text", [](const std::string& p) { WriteText(p, "f,level\n1000.25,-3\n"); },
                      "{} is not a recording libsndfile can read"},
        OpenErrorCase{"NoFrames", [](const std::string& p) { WriteWav(p, 8000, 1, 0); },
                      "{} holds no samples"},
        OpenErrorCase{"DataCutAway",
                      [](const std::string& p) {
                        WriteWav(p, 8000, 1, 1000);
                        // Leaves the 44-byte header alone, which still states 1000 frames. That
                        // sets this case apart from NoFrames, whose header states none, and gives
                        // it a different message.
                        std::filesystem::resize_file(p, 44);
                      },
                      "{} is truncated: 0 of 1000 frames read"},
        OpenErrorCase{"Rate1", [](const std::string& p) { WriteWav(p, 1, 1, 10); },
                      "{} has a sample rate of 1 Hz, outside 1000 to 768000 Hz"},
        OpenErrorCase{"Rate999", [](const std::string& p) { WriteWav(p, 999, 1, 10); },
                      "{} has a sample rate of 999 Hz, outside 1000 to 768000 Hz"},
        OpenErrorCase{"Rate768001", [](const std::string& p) { WriteWav(p, 768001, 1, 10); },
                      "{} has a sample rate of 768001 Hz, outside 1000 to 768000 Hz"},
        OpenErrorCase{"Rate0",
                      [](const std::string& p) {
                        WriteWav(p, 8000, 1, 10);
                        // Only the rate changes. The rest of the header still describes ten
                        // readable frames, so the rate is the one thing to complain about.
                        PatchLittleEndian(p, kRateAt, 0, 4);
                      },
                      "{} has a sample rate of 0 Hz, outside 1000 to 768000 Hz"},
        OpenErrorCase{"NoChannels",
                      [](const std::string& p) {
                        WriteWav(p, 8000, 1, 10);
                        PatchLittleEndian(p, kChannelsAt, 0, 2);
                      },
                      "{} has no channels"},
        OpenErrorCase{"Channels1025",
                      [](const std::string& p) {
                        // 2050 mono samples become exactly two frames once the header says 1025
                        // channels, so the data still divides evenly.
                        WriteWav(p, 8000, 1, 1025 * 2);
                        PatchLittleEndian(p, kChannelsAt, 1025, 2);
                        // The block size is the bytes in one frame, 1025 channels of 2 bytes each,
                        // and has to agree with the patched channel count. Otherwise the file
                        // could be refused for the mismatch and not for its channels.
                        PatchLittleEndian(p, kBlockAlignAt, 1025 * 2, 2);
                      },
                      "{} has 1025 channels, more than the 1024 that can be read"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that opens well and fails part-way: the good samples before the fault come out
// exactly, then the end, and Error() says what and where. A file cut short is no fault
// of its samples: Warning() says how far it went.
struct ReadErrorCase {
  const char* name;
  int format;
  std::size_t bad_at;  // where the written data goes bad
  double bad_value;
  std::size_t cut_bytes;  // or cut this much off the end instead
  // Positions count from zero, so this equals bad_at for a bad value: with sample 1234 bad,
  // samples 0 to 1233 come out, which is 1234 of them.
  std::size_t delivered;
  // Expected in Warning() when cut_bytes is above zero and in Error() otherwise; the other of the
  // two must stay empty.
  const char* error;
};

class ReadErrorTest : public RecordingReaderTest,
                      public testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReadErrorTest, DeliversTheGoodPartThenReports) {
  const ReadErrorCase& c = GetParam();
  const std::string path = dir_.File("rec.wav");
  const std::vector<short> samples = TestSamples(10000);
  if (c.cut_bytes > 0) {
    WriteRecording(path, c.format, 8000, 1, Span(samples));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - c.cut_bytes);
  } else {
    // Goes through double because a short cannot hold NaN or infinity. The cases that use this
    // branch have float or double formats, which store such values unchanged.
    std::vector<double> values = AsDoubles(samples);
    values[c.bad_at] = c.bad_value;
    WriteRecording(path, c.format, 8000, 1, Span(values));
  }

  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  // The count the header states, even where the file was cut: how much is really there shows only
  // in the samples and in the warning.
  EXPECT_EQ(reader->FileFrames(), 10000);
  const std::vector<std::int16_t> got = ReadAll(*reader);
  EXPECT_EQ(got, std::vector<std::int16_t>(samples.begin(), samples.begin() + c.delivered));
  const bool cut_short = c.cut_bytes > 0;
  EXPECT_EQ(reader->Error(), cut_short ? "" : WithPath(c.error, path));
  EXPECT_EQ(reader->Warning(), cut_short ? WithPath(c.error, path) : "");
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Faults, ReadErrorTest,
                         testing::Values(
                             // 3001 bytes off 20000 leaves 8499 whole frames and half of one.
                             ReadErrorCase{"TruncatedWav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 0,
                                           3001, 8499,
                                           "{} is truncated: 8499 of 10000 frames read"},
                             ReadErrorCase{"NaN", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1234, kNaN, 0,
                                           1234, "{}: sample 1234 is not a number"},
                             ReadErrorCase{"InfinityInSecondChunk", SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                           5000, kInf, 0, 5000, "{}: sample 5000 is infinite"},
                             ReadErrorCase{"MinusInfinityFirst", SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
                                           0, -kInf, 0, 0, "{}: sample 0 is infinite"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingReaderTest, TruncatedFlacDeliversWhatDecodesThenWarns) {
  const std::string path = dir_.File("rec.flac");
  // Ten times the usual length, and hard to compress, so that half of the file still holds whole
  // FLAC frames to decode.
  const std::vector<short> samples = TestSamples(100000);
  WriteRecording(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1, Span(samples));
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);

  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  const std::vector<std::int16_t> got = ReadAll(*reader);
  // Where decoding stops depends on how the encoder split the stream, so only the bounds are
  // fixed: something came out, but not everything. The upper bound also keeps the std::equal below
  // within samples.
  ASSERT_GT(got.size(), 0u);
  ASSERT_LT(got.size(), samples.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), samples.begin()));
  // Built from what was really delivered, so the warning has to agree with the samples handed out.
  // Whatever follows the counts in the message is left open.
  const std::string counts = std::to_string(got.size()) + " of 100000 frames read";
  EXPECT_EQ(reader->Error(), "");
  EXPECT_TRUE(reader->Warning().starts_with(path + " is damaged or truncated: " + counts))
      << reader->Warning();
}

// Writers that stream a recording cannot know its length when they write the header,
// and leave a placeholder there: reading such a file is no fault.
struct UnknownLengthCase {
  const char* name;
  int format;
  // Runs on the finished, closed file and puts the placeholder into its header.
  void (*patch)(const std::string& path);
  std::int64_t frames;  // what FileFrames() should say
};

class UnknownLengthTest : public RecordingReaderTest,
                          public testing::WithParamInterface<UnknownLengthCase> {};

TEST_P(UnknownLengthTest, ReadsTheWholeFileWithoutError) {
  const UnknownLengthCase& c = GetParam();
  const std::string path = dir_.File("rec");
  const std::vector<short> samples = TestSamples(10000);
  WriteRecording(path, c.format, 8000, 1, Span(samples));
  c.patch(path);

  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  // For the WAV placeholders the true count is expected, as uncompressed data gives it away by its
  // size. For FLAC the size tells nothing about the count, so -1 stands for unknown, and the
  // samples must still all arrive.
  EXPECT_EQ(reader->FileFrames(), c.frames);
  EXPECT_EQ(ReadAll(*reader), std::vector<std::int16_t>(samples.begin(), samples.end()));
  EXPECT_EQ(reader->Error(), "");
}

// Offsets of the RIFF size and the data chunk's size in that 44-byte header.
constexpr std::streamoff kRiffSizeAt = 4;
constexpr std::streamoff kDataSizeAt = 40;

INSTANTIATE_TEST_SUITE_P(
    Placeholders, UnknownLengthTest,
    testing::Values(UnknownLengthCase{"WavAllOnes", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                      [](const std::string& p) {
                                        // Both sizes are set, as the RIFF size spans the whole
                                        // file and the data size only the samples. Neither value
                                        // can be true of a file this small.
                                        PatchLittleEndian(p, kRiffSizeAt, 0xFFFFFFFF, 4);
                                        PatchLittleEndian(p, kDataSizeAt, 0xFFFFFFFF, 4);
                                      },
                                      10000},
                    UnknownLengthCase{"WavLargestSigned", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                      [](const std::string& p) {
                                        PatchLittleEndian(p, kRiffSizeAt, 0x7FFFFFFF, 4);
                                        PatchLittleEndian(p, kDataSizeAt, 0x7FFFFFFF, 4);
                                      },
                                      10000},
                    // The 36-bit total in STREAMINFO: zero means unknown.
                    UnknownLengthCase{"FlacNoTotal", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                      [](const std::string& p) {
                                        std::fstream f(
                                            p, std::ios::in | std::ios::out | std::ios::binary);
                                        // Byte 21 is 4 bytes of stream marker, 4 of block header
                                        // and 13 into STREAMINFO. Its low four bits are the top of
                                        // the 36-bit total.
                                        f.seekg(21);
                                        const int top = f.get();
                                        // get() moved the position on by one, and a file stream
                                        // needs a seek between a read and a write.
                                        f.seekp(21);
                                        // The upper four bits belong to the sample depth and must
                                        // survive. The lower four and the next four bytes make up
                                        // the 36 bits set to zero.
                                        f.put(static_cast<char>(top & 0xF0));
                                        for (int i = 0; i < 4; ++i) f.put(0);
                                      },
                                      -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Through the resampler, a fault still ends the stream, after the converted good part.
// A file cut short ends it the same way, with a warning instead.
struct ResampledFaultCase {
  const char* name;
  int format;
  // True cuts the file and expects the text in Warning(); false plants a NaN and expects it in
  // Error().
  bool cut;
  const char* error;
};

class ResampledFaultTest : public RecordingReaderTest,
                           public testing::WithParamInterface<ResampledFaultCase> {};

TEST_P(ResampledFaultTest, EndsAfterTheGoodPart) {
  const ResampledFaultCase& c = GetParam();
  const std::string path = dir_.File("rec.wav");
  std::vector<double> values(44100, 0.25);  // one second, the fault at its middle
  // Sample 22050 of 44100 is half a second in, so about 4000 samples are due at 8000 Hz.
  if (!c.cut) values[22050] = kNaN;
  WriteRecording(path, c.format, 44100, 1, Span(values));
  // 44100 bytes are 22050 samples of 16 bits, so the cut falls at the same half second as the NaN
  // does.
  if (c.cut) std::filesystem::resize_file(path, std::filesystem::file_size(path) - 44100);

  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  const std::vector<std::int16_t> got = ReadAll(*reader);
  EXPECT_NEAR(static_cast<double>(got.size()), 4000, 4);
  // The middle of the output lies far from the ringing at either end. There the constant input
  // must come out at its own level, 0.25 * 32768 = 8192.
  EXPECT_NEAR(got[got.size() / 2], 8192, 2);
  EXPECT_EQ(reader->Error(), c.cut ? "" : WithPath(c.error, path));
  EXPECT_EQ(reader->Warning(), c.cut ? WithPath(c.error, path) : "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ResampledFaultTest,
    testing::Values(ResampledFaultCase{"NaN", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false,
                                       "{}: sample 22050 is not a number"},
                    ResampledFaultCase{"Truncated", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true,
                                       "{} is truncated: 22050 of 44100 frames read"}),
    [](const auto& info) { return std::string(info.param.name); });

// A WAV with more than 4 GB of samples, which a recorder writing plain WAV
// leaves with a data size that wrapped at 32 bits or stands at its largest:
// the reader claims every sample the file holds and starts at the first.
struct OversizeCase {
  const char* name;
  // Goes into the header in place of the true size, which 32 bits cannot hold.
  std::uint32_t stated_size;
};

class OversizeTest : public RecordingReaderTest,
                     public testing::WithParamInterface<OversizeCase> {};

TEST_P(OversizeTest, ClaimsWhatTheFileHoldsBeyond4GB) {
  const std::string path = dir_.File("night.wav");
  const std::vector<short> head = TestSamples(8000);
  if (!WriteOversizeWav(path, GetParam().stated_size, Span(head), {}))
    GTEST_SKIP() << "the temporary folder holds no file of more than 4 GB";
  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  // 2147499648 frames, more than a signed 32-bit count can hold, and the same for every stated
  // size.
  EXPECT_EQ(reader->FileFrames(), std::int64_t(kOversizeDataBytes / 2));
  EXPECT_EQ(reader->Warning(), "");
  // Reads only the first second, as draining the file would mean more than two billion samples.
  // These are enough to show that reading starts at the first sample and not at some other offset.
  std::vector<std::int16_t> first(8000);
  ASSERT_EQ(reader->Read(first.data(), first.size()), first.size());
  EXPECT_EQ(first, std::vector<std::int16_t>(head.begin(), head.end()));
}

// Wrapped states 4294967296 + 32000 cut to 32 bits, which is 32000 bytes or two seconds: a
// believable size that must not be believed.
INSTANTIATE_TEST_SUITE_P(Sizes, OversizeTest,
                         testing::Values(OversizeCase{"Wrapped", std::uint32_t(kOversizeDataBytes)},
                                         OversizeCase{"AllOnes", 0xFFFFFFFF},
                                         OversizeCase{"Zero", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// An encoding libsndfile cannot read bare: what lies past the stated size
// cannot be read, and the warning says how much that is.
TEST_F(RecordingReaderTest, AnOversizeWavInAnEncodingReadOnlyWithItsHeaderSaysWhatIsLeft) {
  const std::string path = dir_.File("night.wav");
  const std::vector<short> samples = TestSamples(8000);
  WriteRecording(path, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 1, Span(samples));
  const std::uint64_t small = std::filesystem::file_size(path);
  std::error_code error;
  // Growing the file adds exactly 4294967296 bytes past what the header covers, the number the
  // warning has to name.
  std::filesystem::resize_file(path, small + (std::uint64_t{1} << 32), error);
  if (error) GTEST_SKIP() << "the temporary folder holds no file of more than 4 GB";

  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  const std::string& warning = reader->Warning();
  EXPECT_TRUE(warning.starts_with(path + " holds ")) << warning;
  EXPECT_NE(warning.find(" bytes of samples, more than its header can state; 4294967296 bytes "
                         "after the first "),
            std::string::npos)
      << warning;
  EXPECT_TRUE(warning.ends_with(" cannot be read")) << warning;
  // Compared with FileFrames() and not with 8000, because ADPCM is stored in whole blocks and the
  // last one may be padded.
  EXPECT_EQ(std::int64_t(ReadAll(*reader).size()), reader->FileFrames());
}

}  // namespace
