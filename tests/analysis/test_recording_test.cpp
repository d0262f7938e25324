/*
 * Checks the recording maker itself, since other tests can only be as exact as its samples. One
 * test compares repeated runs and a WAV written and read back; the other measures an echo's power
 * against its planned SNR.
 */
#include "tests/analysis/test_recording.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

TEST(TestRecording, IsTheSameForTheSameSeedAndItsWavHoldsItsSamples) {
  RecordingPlan plan;
  plan.seconds = 2;
  plan.echoes.push_back({0.5, 0.3, 20, 1000, 10});
  plan.clicks.push_back({1.2, 0.01, 30});
  const std::vector<std::int16_t> samples = MakeRecording(plan);
  EXPECT_EQ(MakeRecording(plan), samples);
  plan.seed = 2;
  EXPECT_NE(MakeRecording(plan), samples);

  char folder[] = "/tmp/venno-recording-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/echoes.wav";
  ASSERT_TRUE(WriteWav(path, samples));
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  // Room for one sample more than expected, so that a file that is too long shows in the count.
  std::vector<std::int16_t> read(samples.size() + 1);
  EXPECT_EQ(sf_read_short(file, read.data(), sf_count_t(read.size())), sf_count_t(samples.size()));
  sf_close(file);
  read.pop_back();
  EXPECT_EQ(read, samples);
  EXPECT_EQ(info.samplerate, kRecordingRate);
  EXPECT_EQ(info.channels, 1);
  unlink(path.c_str());
  rmdir(folder);
}

TEST(TestRecording, AnEchoHasThePowerItsSnrSays) {
  // Noise of rms 300 has 300^2 / 40 in 100 Hz: a 20 dB echo 100 times that.
  RecordingPlan plan;
  plan.seconds = 1;
  plan.noise_rms = 300;
  plan.echoes.push_back({0, 1, 20, 1000, 0});
  RecordingPlan noise_only = plan;
  noise_only.echoes.clear();
  const std::vector<std::int16_t> with_echo = MakeRecording(plan);
  const std::vector<std::int16_t> noise = MakeRecording(noise_only);
  double echo_power = 0;
  // Both recordings share seed and noise, so their difference is the echo, apart from rounding to
  // whole samples. The reference is 300^2 / 40 = 2250, and 20 dB means a mean square near 225000.
  for (std::size_t k = 0; k < noise.size(); ++k) {
    const double echo = double(with_echo[k]) - double(noise[k]);
    echo_power += echo * echo;
  }
  echo_power /= double(noise.size());
  EXPECT_NEAR(10 * std::log10(echo_power / (300.0 * 300 / 40)), 20, 0.1);
}
