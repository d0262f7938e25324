/*
 * Checks the demo signal by measuring the samples it produces: repeatability for a seed, the
 * carrier's frequency and strength, and the timing and sweep of its echoes. Generate produces the
 * samples, PowerAt measures them at one frequency, and FindEchoes reduces them to stretches of
 * raised energy. The seeds are fixed, so each run measures the same signal.
 */
#include "audio/demo_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

std::vector<std::int16_t> Generate(std::uint32_t seed, double seconds) {
  DemoSignal signal(seed);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * DemoSignal::kRate));
  // In buffer-sized pieces, as the device asks for them.
  for (std::size_t i = 0; i < samples.size(); i += 512)
    signal.Fill(samples.data() + i, std::min<std::size_t>(512, samples.size() - i));
  return samples;
}

// Power of samples[first, first + count) at one frequency.
double PowerAt(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t count,
               double frequency) {
  // Correlates the samples with a rotating phasor. A steady tone of amplitude A gives about A * A
  // * count / 4, while white noise stays near its variance whatever the count, so only results
  // over equal counts can be compared. Starting the phase at i rather than 0 turns the sum but
  // leaves its norm alone.
  std::complex<double> sum;
  for (std::size_t i = first; i < first + count; ++i)
    sum += double(samples[i]) *
           std::polar(1.0, -2 * std::numbers::pi * frequency * double(i) / DemoSignal::kRate);
  return std::norm(sum) / double(count);
}

TEST(DemoSignal, SameSeedGivesTheSameSamplesAndAnotherSeedOthers) {
  EXPECT_EQ(Generate(7, 3), Generate(7, 3));
  EXPECT_NE(Generate(7, 3), Generate(8, 3));
}

TEST(DemoSignal, CarrierWandersByAFractionOfAHertzAroundThreeAboveTheCentre) {
  DemoSignal signal(3);
  double lowest = 1e9, highest = 0;
  // Steps of 800 samples look at the carrier every 0.1 s over ten minutes.
  for (std::uint64_t s = 0; s < 600 * 8000; s += 800) {
    lowest = std::min(lowest, signal.CarrierFrequency(s));
    highest = std::max(highest, signal.CarrierFrequency(s));
  }
  EXPECT_GT(lowest, 1602);
  EXPECT_LT(highest, 1604);
  EXPECT_GT(highest - lowest, 0.2);
}

TEST(DemoSignal, CarrierStandsWellAboveTheNoise) {
  const std::vector<std::int16_t> samples = Generate(3, 4);
  // Has the same seed as the samples, so its carrier wanders as theirs does. The frequency at the
  // middle of the window stands for the whole two seconds, which separate tones about 0.5 Hz
  // apart.
  DemoSignal reference(3);
  const std::size_t window = 2 * 8000;
  const double carrier = PowerAt(samples, 0, window, reference.CarrierFrequency(window / 2));
  EXPECT_GT(carrier, 100 * PowerAt(samples, 0, window, 1500));
  EXPECT_GT(carrier, 100 * PowerAt(samples, 0, window, 1700));
}

// Echoes found by their energy: stretches of 0.1 s windows well above the
// noise floor.
struct Echo {
  double start;  // seconds
  double length;
};

// Needs at least one full window of 800 samples, because the median is read from the list of
// energies. A shorter remainder at the end is left out.
std::vector<Echo> FindEchoes(const std::vector<std::int16_t>& samples) {
  const std::size_t window = 800;
  std::vector<double> energy;
  for (std::size_t i = 0; i + window <= samples.size(); i += window) {
    double e = 0;
    for (std::size_t k = i; k < i + window; ++k) e += double(samples[k]) * samples[k];
    energy.push_back(e / window);
  }
  std::vector<double> sorted = energy;
  // The median serves as the floor: echoes fill only a small part of the time, so they hardly move
  // it, whereas they would raise a mean.
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double threshold = 1.5 * sorted[sorted.size() / 2];
  std::vector<Echo> echoes;
  for (std::size_t w = 0; w < energy.size(); ++w) {
    if (energy[w] < threshold) continue;
    const double t = double(w) * 0.1;
    // Joins windows less than 0.5 s apart, so a brief fade does not split an echo. With windows at
    // 25.0 and 25.3, the gap is 25.3 - 25.1 = 0.2 and the length becomes 0.4.
    if (!echoes.empty() && t - (echoes.back().start + echoes.back().length) < 0.5)
      echoes.back().length = t + 0.1 - echoes.back().start;
    else
      echoes.push_back({t, 0.1});
  }
  return echoes;
}

TEST(DemoSignal, EchoesOfASecondOrTwoComeEvery20To40SecondsAndSweep) {
  const std::vector<std::int16_t> samples = Generate(11, 130);
  const std::vector<Echo> echoes = FindEchoes(samples);
  // In 130 s, echoes 40 s apart start at 40, 80 and 120, which makes three; 20 s apart they make
  // six.
  ASSERT_GE(echoes.size(), 3u);
  ASSERT_LE(echoes.size(), 6u);
  EXPECT_GE(echoes[0].start, 19.5);
  EXPECT_LE(echoes[0].start, 40.5);
  for (std::size_t i = 0; i < echoes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(echoes[i].length, 2.5);
    if (i > 0) {
      EXPECT_GE(echoes[i].start - echoes[i - 1].start, 19);
      EXPECT_LE(echoes[i].start - echoes[i - 1].start, 42.5);
    }
    // Early in the echo its strongest frequency is well off the carrier.
    const std::size_t first = static_cast<std::size_t>(echoes[i].start * DemoSignal::kRate);
    // 2000 samples are 0.25 s and resolve about 4 Hz. If the carrier were the strongest, best
    // would lie within a hertz or two of it and the check below would fail.
    double best = 0, best_power = 0;
    for (double f = 1530; f <= 1676; f += 1) {
      const double p = PowerAt(samples, first, 2000, f);
      if (p > best_power) best_power = p, best = f;
    }
    EXPECT_GT(std::abs(best - DemoSignal::kCarrierFreq), 4);
  }
}

}  // namespace
