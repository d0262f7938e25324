/*
 * Tests a second receiver that listens to a known carrier beside a main one. Samples go in through
 * the reference receiver, which also feeds the main receiver and takes over its settings. A
 * spectrum of the reference then gives a reading: whether the carrier is held, and where its peak
 * lies. From a held reading the real sample rate of the card is worked out. The main receiver is
 * tuned before the reference is attached to it.
 */
#include "dsp/reference_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// The 10 Hz width: 12.5 Hz output, 256-entry spectra.
constexpr std::uint8_t kMode = 9;
// At 12.5 Hz, 256 entries span 20.48 seconds, so the 30 second recordings below fill a whole
// spectrum.
constexpr int kLength = 256;

struct Carrier {
  double hz;
  double amplitude;
};

// Samples as a card whose real rate is card_rate records the carriers, with
// a little noise, from sample `from` of the recording on.
std::vector<std::int16_t> Recorded(const std::vector<Carrier>& carriers, double seconds,
                                   double card_rate = 8000, double noise = 20,
                                   std::size_t from = 0) {
  // The seed depends on the starting sample, so a continued recording gets new noise instead of
  // repeating the first part's, while the carriers carry on in phase because their time counts
  // from the same origin.
  std::mt19937 source(5 + unsigned(from));
  std::normal_distribution<double> gauss(0, noise);
  std::vector<std::int16_t> samples(std::size_t(seconds * 8000));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double v = gauss(source);
    for (const Carrier& c : carriers)
      v += c.amplitude * std::sin(2 * std::numbers::pi * c.hz * double(from + i) / card_rate);
    samples[i] = static_cast<std::int16_t>(std::lround(v));
  }
  return samples;
}

// The width comes last because it raises a centre that lies below its floor. In this width the
// floor is 5 Hz, so 1000 stays.
void TuneMain(Receiver& main, Extended rate = 8000) {
  main.SetStartControls();
  main.SetSampleRate(rate);
  main.SetCentreFreq(1000);
  main.SetScanWidth(kMode);
}

// Without a mode the reference uses the main receiver's width; with one it keeps its own.
ReferenceSettings At(Extended hz, std::optional<std::uint8_t> mode = std::nullopt) {
  ReferenceSettings settings;
  settings.frequency_hz = hz;
  settings.mode = mode;
  return settings;
}

// Feeds the same two channels once as pairs and once as interleaved frames in uneven blocks, and
// expects equal histories in both receivers.
TEST(ReferenceReceiver, StereoFramesSplitAnywhereGiveWhatPairsGive) {
  const std::vector<std::int16_t> left = Recorded({{1000.2, 3000}}, 3);
  const std::vector<std::int16_t> right = Recorded({{1000.0, 3000}}, 3, 8000, 50);
  std::vector<std::int16_t> frames;
  for (std::size_t i = 0; i < left.size(); ++i) {
    frames.push_back(left[i]);
    frames.push_back(right[i]);
  }
  ReferenceSettings stereo = At(1000);
  stereo.second_channel = true;

  Receiver main_pairs;
  TuneMain(main_pairs);
  ReferenceReceiver pairs(main_pairs, stereo);
  for (std::size_t i = 0; i < left.size(); ++i) pairs.ProcessPair(left[i], right[i]);

  Receiver main_blocks;
  TuneMain(main_blocks);
  ReferenceReceiver blocks(main_blocks, stereo);
  // Odd lengths cut frames in two.
  const std::size_t cuts[] = {1, 3, 511, 2, 1024, 7};
  std::size_t at = 0;
  for (std::size_t k = 0; at < frames.size(); ++k) {
    // The block ends fall after 1, 4, 515, 517, 1541 and 1548 samples, then the pattern repeats.
    // After an odd total a left sample is still waiting for its right one, which opens the next
    // block, so the half frame has to survive between calls.
    const std::size_t n = std::min(cuts[k % std::size(cuts)], frames.size() - at);
    blocks.ProcessSamples(std::span(frames).subspan(at, n));
    at += n;
  }
  EXPECT_EQ(main_blocks.HistI(), main_pairs.HistI());
  EXPECT_EQ(main_blocks.HistQ(), main_pairs.HistQ());
  EXPECT_EQ(blocks.Radio().HistI(), pairs.Radio().HistI());
  EXPECT_EQ(blocks.Radio().HistQ(), pairs.Radio().HistQ());
  // The two channels went where they belong: the reference's history is not
  // the main one's shifted by the centre alone.
  EXPECT_NE(blocks.Radio().HistI(), main_blocks.HistI());
}

TEST(ReferenceReceiver, FollowsTheMainReceiverButKeepsItsCentreAndOwnWidth) {
  Receiver main;
  TuneMain(main, 8000.5L);
  ReferenceReceiver follows(main, At(1003));
  ReferenceReceiver own(main, At(1003, 11));
  main.SetGain(2);
  main.SetScanWidth(7);
  // Set after the width, because choosing a width replaces the interval: width 7 alone would leave
  // 80 ticks.
  main.SetInterval(17);
  // The main settings changed after both references were built. One silent sample lets them take
  // the changes over before they are checked.
  const std::int16_t none[1] = {0};
  follows.ProcessSamples(none);
  own.ProcessSamples(none);
  for (const Receiver* r : {&follows.Radio(), &own.Radio()}) {
    EXPECT_EQ(r->SampleRate(), 8000.5L);
    EXPECT_EQ(r->Gain(), 2);
    EXPECT_EQ(r->Interval(), 17u);
    EXPECT_EQ(r->CentreFreq(), 1003);
  }
  EXPECT_EQ(follows.Radio().ScanMode(), 7);
  EXPECT_EQ(own.Radio().ScanMode(), 11);
  // Below the widest width's lowest centre, the reference is seen off-centre.
  main.SetScanWidth(0);
  follows.ProcessSamples(none);
  // The widest width has its floor at 0.4 * 4000 = 1600 Hz, above the 1003 Hz asked for.
  EXPECT_EQ(follows.Radio().CentreFreq(), 1600);
}

// One signal and whether it should count as held. In a held case the first carrier is the one
// whose frequency is checked, so it must come first in the list.
struct LostCase {
  const char* name;
  std::vector<Carrier> carriers;
  double noise;
  bool held;
};

class ReferenceHeldTest : public testing::TestWithParam<LostCase> {};

// The reference receiver at 1000 Hz in the 10 Hz width (995 to 1005 Hz).
TEST_P(ReferenceHeldTest, HeldOnlyWhenClearOfNoiseOtherCarriersAndTheEdges) {
  const LostCase& c = GetParam();
  Receiver main;
  TuneMain(main);
  ReferenceReceiver reference(main, At(1000));
  reference.ProcessSamples(Recorded(c.carriers, 30, 8000, c.noise));
  reference.Radio().ComputeSpectrum(kLength);
  // Judges this one spectrum by itself. Read also compares with the column before, so its first
  // result would not be held even for a clean carrier.
  const ReferenceReading reading = ReadReferenceSpectrum(reference.Radio(), kLength, At(1000));
  EXPECT_EQ(reading.held, c.held);
  if (c.held) {
    // Entries spanning 20.48 seconds resolve about 12.5 / 256 = 0.049 Hz. The tolerance is a
    // hundredth of that, so naming the nearest bin would not be enough.
    EXPECT_NEAR(double(reading.peak_hz), c.carriers[0].hz, 0.0005);
  }
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits. The edge case lies at 994.99 Hz, just outside the 995 Hz end of the width.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceHeldTest,
    testing::Values(LostCase{"CleanCarrier", {{1000.0123, 3000}}, 20, true},
                    LostCase{"CarrierWithAWeakSpur", {{1000.0123, 3000}, {1003, 300}}, 20, true},
                    LostCase{"Silence", {}, 0, false}, LostCase{"NoiseOnly", {}, 500, false},
                    LostCase{"CarrierUnderTheFloorMargin", {{1000.0123, 5}}, 500, false},
                    LostCase{
                        "AnotherCarrierAsStrong", {{1000.0123, 3000}, {1003, 2500}}, 20, false},
                    LostCase{"CarrierAtTheEdge", {{994.99, 3000}}, 20, false}),
    [](const testing::TestParamInfo<LostCase>& info) { return info.param.name; });

TEST(ReferenceReceiver, LevelThatJumpsBetweenColumnsIsNotHeld) {
  Receiver main;
  TuneMain(main);
  ReferenceReceiver reference(main, At(1000));
  reference.ProcessSamples(Recorded({{1000.0123, 3000}}, 30));
  EXPECT_FALSE(reference.Read(kLength).held) << "the first column has nothing to compare with";
  // Starts at sample 240000, where the first recording ended, so the carrier runs on without a
  // phase jump that could itself disturb the level.
  reference.ProcessSamples(Recorded({{1000.0123, 3000}}, 10, 8000, 20, 30 * 8000));
  EXPECT_TRUE(reference.Read(kLength).held);
  // Gone for the newest third of the span: still strong, no longer steady.
  reference.ProcessSamples(std::vector<std::int16_t>(8000 * 7, 0));
  EXPECT_FALSE(reference.Read(kLength).held);
}

// A card 50 ppm slow, receivers at the nominal rate and then at a rate
// calibrated by hand to 8000.1 Hz: the measured rate is the card's, and
// calibrated to it the reference reads true.
TEST(MeasuredSampleRate, IsTheCardsRealRateWhateverTheCalibrationBefore) {
  // This is 7999.6 Hz. A 1000 Hz carrier recorded at that rate and read at 8000 appears at 1000 *
  // 8000 / 7999.6, about 1000.05 Hz, and the measurement turns that shift back into the rate.
  constexpr double kCardRate = 8000 * (1 - 50e-6);
  for (const Extended calibrated : {8000.0L, 8000.1L}) {
    SCOPED_TRACE(double(calibrated));
    Receiver main;
    TuneMain(main, calibrated);
    ReferenceReceiver reference(main, At(1000));
    reference.ProcessSamples(Recorded({{1000, 3000}}, 30, kCardRate));
    // The result is dropped: this column only gives the next reading something to compare with.
    reference.Read(kLength);
    reference.ProcessSamples(Recorded({{1000, 3000}}, 10, kCardRate, 20, 30 * 8000));
    const ReferenceReading reading = reference.Read(kLength);
    ASSERT_TRUE(reading.held);
    const std::optional<Extended> rate = MeasuredSampleRate(
        reference.Settings(), reading, reference.Radio().CentreFreq(), calibrated);
    ASSERT_TRUE(rate);
    EXPECT_NEAR(double(*rate), kCardRate, 0.001);
  }
  // A default reading is not held and so yields no rate.
  ReferenceReading lost;
  EXPECT_FALSE(MeasuredSampleRate(At(1000), lost, 1000, 8000));
  ReferenceSettings offset = At(1000);
  offset.correction = ReferenceCorrection::Offset;
  ReferenceReading held;
  // Held this time, so the offset correction alone is the reason that no rate comes back.
  held.held = true;
  held.peak_hz = 999.99L;
  EXPECT_FALSE(MeasuredSampleRate(offset, held, 1000, 8000))
      << "an offset says nothing of the rate";
}

}  // namespace
