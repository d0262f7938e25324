/*
 * These tests drive the receiver's down-converter sample by sample or in blocks and read its
 * settings, chain state and history through a test access class. A sample is mixed with the
 * oscillator, goes through a decimate-by-40 stage in narrow modes, then through the main filter
 * into a 256-entry I/Q history. Several tests run a second receiver, or a slow reference model, on
 * the same input and compare the results for exact equality. That works because both sides get the
 * same settings before the first sample, and because the order of floating-point operations is
 * part of what is checked.
 */
#include "dsp/down_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "dsp/filter_tables.h"
#include "dsp/receiver.h"
#include "dsp/sin_cos.h"
#include "tests/dsp/receiver_test_access.h"

namespace {

class DownConverterTest : public testing::Test {
 protected:
  // The receiver as start-up leaves it, without a window.
  void StartReceiver(Extended centre, int mode) {
    // A new receiver on each call, so a test that calls this twice starts its second part with no
    // history, phase or counters from the first.
    rx_ = std::make_unique<Receiver>();
    Settings().SampleRate = 8000;
    Settings().WideMode = true;
    rx_->SetCentreFreq(centre);
    rx_->SetGain(0);
    rx_->SetScanWidth(std::uint8_t(mode));
    // Written straight into the settings, and last, so that the exact centre a test passes, such
    // as 0 or -310, is the one the oscillator steps by.
    Settings().CentreFreq = centre;  // below the floor on purpose where a test asks for it
  }
  void ProcessSample(std::int16_t sample) { rx_->ProcessSample(sample); }
  ReceiverSettings& Settings() { return ReceiverTestAccess::Settings(*rx_); }
  DownConverterState& Chain() { return ReceiverTestAccess::Chain(*rx_); }

  std::unique_ptr<Receiver> rx_;
};

// The magnitude of -32768 does not fit in 16 bits, so the peak has to be worked out and kept in a
// wider type. The second sample, one smaller in magnitude, must not lower it.
TEST_F(DownConverterTest, PeakLevelTakesTheMagnitudeOfMinus32768) {
  StartReceiver(1600, 0);
  ProcessSample(-32768);
  EXPECT_EQ(rx_->PeakLevel(), 32768);
  ProcessSample(32767);
  EXPECT_EQ(rx_->PeakLevel(), 32768);
}

TEST_F(DownConverterTest, PhaseIsAdvancedBeforeUse) {
  StartReceiver(2000, 0);
  // 2000 / 8000 is a quarter turn per sample. The first sample is already mixed at 0.25, not at 0,
  // and the fourth brings the sum to 1, whose whole part is dropped to give 0.
  const Extended expected[] = {0.25L, 0.5L, 0.75L, 0, 0.25L};
  for (Extended phase : expected) {
    ProcessSample(1000);
    EXPECT_EQ(Chain().OscPhase, phase);
  }
}

TEST_F(DownConverterTest, NegativeCentreRunsThePhaseBackwards) {
  StartReceiver(-310, 0);
  for (int i = 0; i < 1000; ++i) {
    ProcessSample(1000);
    // The step is -310 / 8000 = -0.03875. trunc rounds towards zero, so a negative phase stays in
    // (-1, 0]; floor would move it into [0, 1) and give other bits.
    ASSERT_GT(Chain().OscPhase, -1);
    ASSERT_LE(Chain().OscPhase, 0);
  }
}

// The step skips trunc where it can; every case must still be exactly
// sum - trunc(sum), signs of zero included.
TEST(NextPhase, IsTheSumLessItsWholePart) {
  const Extended tiny = std::numeric_limits<Extended>::denorm_min();
  // The largest value below 1. Adding the smallest denormal to it rounds back to the same value,
  // so that sum must not be taken for a whole turn.
  const Extended below_one = 1 - std::numeric_limits<Extended>::epsilon() / 2;
  const struct {
    Extended phase, step;
  } cases[] = {{0, 0},
               {-0.0L, 0},
               {-0.0L, -0.0L},
               {0.5L, 0.5L},
               {below_one, 0},
               {below_one, tiny},
               {0.75L, 0.25L},
               {0.9L, 0.2L},
               {0.999L, 1.0L},
               {0.5L, 1.5L},
               {0.3L, 12.7L},
               {0, -0.2L},
               {-0.1L, 0.1L},
               {-0.9L, -0.3L},
               {tiny, 0},
               {0.2L, 0.2000001L},
               {1e-4000L, 1e30L},
               {0, std::numeric_limits<Extended>::infinity()}};
  for (const auto& c : cases) {
    const Extended sum = c.phase + c.step;
    const Extended expected = sum - std::trunc(sum);
    const Extended got = Receiver::NextPhase(c.phase, c.step);
    // Infinity less its own whole part is NaN, which compares unequal to itself, so this case
    // needs its own check.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(got));
      continue;
    }
    EXPECT_EQ(got, expected) << static_cast<double>(c.phase) << " + "
                             << static_cast<double>(c.step);
    // EXPECT_EQ takes 0 and -0 as equal, so the sign is compared apart. For -0 plus -0 the sum is
    // -0, but -0 less its whole part -0 is +0; a shortcut that hands back a small sum unchanged
    // would fail here.
    EXPECT_EQ(std::signbit(got), std::signbit(expected)) << static_cast<double>(sum);
  }
  std::mt19937_64 random(3);
  std::uniform_real_distribution<Extended> phase(-1, 1);
  // Steps up to three turns either way reach the sums whose whole part is more than 1, as well as
  // those where nothing has to be cut off.
  std::uniform_real_distribution<Extended> step(-3, 3);
  for (int i = 0; i < 100000; ++i) {
    const Extended p = phase(random);
    const Extended s = step(random);
    ASSERT_EQ(Receiver::NextPhase(p, s), (p + s) - std::trunc(p + s));
  }
}

TEST_F(DownConverterTest, ZeroCentreLeavesTheQuadratureSilent) {
  StartReceiver(0, 0);
  for (int i = 0; i < 600; ++i) ProcessSample(std::int16_t(i * 37 % 20000 - 10000));
  // With a centre of 0 the phase stays at 0 and its sine is 0, so whatever the input, zeros enter
  // the Q side of the filter.
  for (Extended q : rx_->HistQ()) EXPECT_EQ(q, 0);
}

// Adds the taps from first to last, as the filter does. Floating-point sums depend on their order,
// and the caller compares this one for exact equality.
Extended SumInOrder(const Extended* taps, int n) {
  Extended sum = 0;
  for (int k = 0; k < n; ++k) sum += taps[k];
  return sum;
}

TEST_F(DownConverterTest, ConstantInputGivesTheFilterSums) {
  StartReceiver(0, 0);
  // At phase 0 the cosine is 1, so 16384 enters the ring as 16384 / 16384 = 1 and the filter
  // output is the plain sum of its taps. A hundred samples fill the 31-entry ring more than three
  // times over.
  for (int i = 0; i < 100; ++i) ProcessSample(16384);
  const Extended table_sum = SumInOrder(FilterTables[0], 31);
  EXPECT_NEAR(static_cast<double>(table_sum), 0.999565218187, 1e-12);
  // HistIndex is where the next entry goes, so the newest one lies just before it. Adding 255
  // modulo 256 steps back by one without going negative: index 0 gives 255.
  EXPECT_EQ(rx_->HistI()[(rx_->HistIndex() + 255) % 256], table_sum);
  EXPECT_EQ(rx_->HistQ()[(rx_->HistIndex() + 255) % 256], 0);

  StartReceiver(0, 6);
  for (int i = 0; i < 40 * 200; ++i) ProcessSample(16384);
  // Both filters now act on the constant: the pre-filter taps add up to 1.000004 and those of
  // table 0 to 0.999565218187, and their product is 0.9995692164. The 8000 samples give 200
  // pre-decimator outputs, far more than the start-up needs.
  EXPECT_NEAR(static_cast<double>(rx_->HistI()[(rx_->HistIndex() + 255) % 256]), 0.9995692164,
              1e-10);
}

TEST_F(DownConverterTest, FirstOutputsComeWithTheRightSample) {
  StartReceiver(1600, 0);
  ProcessSample(100);
  EXPECT_EQ(rx_->HistIndex(), 0);
  ProcessSample(100);
  EXPECT_EQ(rx_->HistIndex(), 1) << "mode 0: the second sample writes the first entry";

  StartReceiver(1600, 6);
  for (int i = 1; i <= 80; ++i) {
    ProcessSample(100);
    if (i == 39) {
      EXPECT_EQ(Chain().FilterIndex, 0);
    }
    if (i == 40) {
      EXPECT_EQ(Chain().FilterIndex, 1) << "mode 6: first pre-decimator output";
    }
    if (i == 79) {
      EXPECT_EQ(rx_->HistIndex(), 0);
    }
  }
  EXPECT_EQ(rx_->HistIndex(), 1) << "mode 6: the 80th sample writes the first entry";
}

class TickEveryMode : public DownConverterTest, public testing::WithParamInterface<int> {};

// Notes the number of the sample after which each tick came.
struct TickRecorder : TickObserver {
  // Runs inside ProcessSample. The test loop sets sample_number before the call, so the number
  // noted is that of the sample being processed.
  void OnTick() override { ticks_at.push_back(sample_number); }
  std::vector<int> ticks_at;
  int sample_number = 0;
};

TEST_P(TickEveryMode, TickFollowsEvery256thSample) {
  StartReceiver(1600, GetParam());
  TickRecorder recorder;
  rx_->SetTickObserver(&recorder);
  // The run goes 100 samples past the fifth tick, to 1380, so that a late or extra tick would
  // show. The sixth is due at 1536.
  for (recorder.sample_number = 1; recorder.sample_number <= 256 * 5 + 100;
       ++recorder.sample_number)
    ProcessSample(5);
  EXPECT_EQ(recorder.ticks_at, (std::vector<int>{256, 512, 768, 1024, 1280}));
}

// Notes where the history stood at each tick.
struct HistoryAtTicks : TickObserver {
  explicit HistoryAtTicks(const Receiver& r) : receiver(r) {}
  // The history index tells how many entries, modulo 256, were finished when the tick came. A
  // block that ran ahead and ticked afterwards would note a later index.
  void OnTick() override { indices.push_back(receiver.HistIndex()); }
  const Receiver& receiver;
  std::vector<int> indices;
};

TEST_P(TickEveryMode, BlocksGiveWhatSamplesOneByOneGive) {
  StartReceiver(1234.5L, GetParam());
  Receiver one_by_one;
  // Copies the settings alone. Neither receiver has processed a sample yet, so both chains start
  // from the same state.
  ReceiverTestAccess::Settings(one_by_one) = Settings();
  HistoryAtTicks block_ticks(*rx_);
  HistoryAtTicks single_ticks(one_by_one);
  rx_->SetTickObserver(&block_ticks);
  one_by_one.SetTickObserver(&single_ticks);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> level(-32768, 32767);
  std::vector<std::int16_t> input(40 * 64 * 3);
  for (auto& sample : input) sample = std::int16_t(level(random));

  // Blocks of uneven sizes, with ticks inside them and at their ends.
  std::size_t at = 0;
  // The sizes run 1, 4, 13, 40, 121, 364, 93 and so on, so block borders fall at varying places in
  // the counts of 40 and 256.
  for (std::size_t size = 1; at < input.size(); size = size * 3 % 1000 + 1) {
    const std::size_t n = std::min(size, input.size() - at);
    rx_->ProcessSamples(std::span(input).subspan(at, n));
    at += n;
  }
  for (const std::int16_t sample : input) one_by_one.ProcessSample(sample);

  EXPECT_EQ(block_ticks.indices.size(), input.size() / 256);
  EXPECT_EQ(block_ticks.indices, single_ticks.indices);
  EXPECT_EQ(rx_->HistIndex(), one_by_one.HistIndex());
  EXPECT_EQ(rx_->HistI(), one_by_one.HistI());
  EXPECT_EQ(rx_->HistQ(), one_by_one.HistQ());
  EXPECT_EQ(rx_->PeakLevel(), one_by_one.PeakLevel());
}

// testing::Range leaves out its end, so this covers modes 0 to 11.
INSTANTIATE_TEST_SUITE_P(AllModes, TickEveryMode, testing::Range(0, 12));

TEST_F(DownConverterTest, WithoutAnObserverNothingRuns) {
  StartReceiver(1600, 0);
  for (int i = 0; i < 1000; ++i) ProcessSample(5);
  // The count wraps at 256 with no observer set as well: 1000 samples are three full rounds and
  // 232 more.
  EXPECT_EQ(Chain().SampleCount, 1000 % 256);
}

// Mixing with cosine and sine of the oscillator angle leaves half the amplitude at oscillator
// angle minus tone angle. A tone 100 Hz above the centre therefore turns by -100 Hz, and the sum
// at 3300 Hz is stopped by the filter.
TEST_F(DownConverterTest, ToneAboveCentreRotatesTheHistoryBackwards) {
  StartReceiver(1600, 0);
  for (int i = 0; i < 4000; ++i) {
    const double t = i / 8000.0;
    ProcessSample(std::int16_t(std::lround(20000 * std::cos(2 * std::numbers::pi * 1700 * t))));
  }
  const int newest = (rx_->HistIndex() + 255) % 256;
  const int before = (rx_->HistIndex() + 254) % 256;
  const Extended step = std::atan2(rx_->HistQ()[newest], rx_->HistI()[newest]) -
                        std::atan2(rx_->HistQ()[before], rx_->HistI()[before]);
  // Each atan2 lies within plus or minus pi, so their difference can be off by a full turn;
  // remainder brings it back. At 4000 entries a second the expected step is -2 pi * 100 / 4000,
  // about -0.157.
  const Extended wrapped = std::remainder(step, 2 * std::numbers::pi_v<Extended>);
  EXPECT_NEAR(static_cast<double>(wrapped), -2 * std::numbers::pi * 100 / 4000, 1e-3);
  const Extended magnitude = std::hypot(rx_->HistI()[newest], rx_->HistQ()[newest]);
  EXPECT_NEAR(static_cast<double>(magnitude), 20000.0 / 2 / 16384, 0.01);
}

// Retunes at every tick, as a user turning the frequency knob would.
struct RetuneAtTicks : TickObserver {
  explicit RetuneAtTicks(Receiver& r) : receiver(r) {}
  void OnTick() override {
    receiver.SetCentreFreq(receiver.CentreFreq() + 0.37L);
    // The phase is read inside the tick, so a block must have stored its oscillator state before
    // it calls the observer, not just at its end.
    phases.push_back(ReceiverTestAccess::Chain(receiver).OscPhase);
  }
  Receiver& receiver;
  std::vector<Extended> phases;
};

// Blocks take two samples at a time through the oscillator: a new frequency
// set at a tick must reach the very next sample, wherever the blocks start.
TEST_P(TickEveryMode, RetuningAtATickReachesTheNextSampleInBlocks) {
  StartReceiver(1500.25L, GetParam());
  Receiver one_by_one;
  ReceiverTestAccess::Settings(one_by_one) = Settings();
  RetuneAtTicks block_ticks(*rx_);
  RetuneAtTicks single_ticks(one_by_one);
  rx_->SetTickObserver(&block_ticks);
  one_by_one.SetTickObserver(&single_ticks);
  std::vector<std::int16_t> input(256 * 12 + 77);
  // The arithmetic is unsigned, so values under 30000 wrap when 30000 is taken off. The cast to 16
  // bits brings back the signed value: i = 0 gives -30000.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = std::int16_t(i * 7919 % 60000 - 30000);
  std::size_t at = 0;
  // Sizes 3, 22, 155, 485 and on mix odd and even, so pairs of samples begin on either side of a
  // tick.
  for (std::size_t size = 3; at < input.size(); size = size * 7 % 601 + 1) {
    const std::size_t n = std::min(size, input.size() - at);
    rx_->ProcessSamples(std::span(input).subspan(at, n));
    at += n;
  }
  for (const std::int16_t sample : input) one_by_one.ProcessSample(sample);
  EXPECT_EQ(block_ticks.phases, single_ticks.phases);
  EXPECT_EQ(Chain().OscPhase, ReceiverTestAccess::Chain(one_by_one).OscPhase);
  EXPECT_EQ(rx_->HistI(), one_by_one.HistI());
  EXPECT_EQ(rx_->HistQ(), one_by_one.HistQ());
}

// The receiver written out plainly, a modulo per tap, exactly as the steps
// read. The fast ring walk must give the same bits in every mode.
struct PlainReceiver {
  struct State : ReceiverSettings, DownConverterState {};
  State s;
  void Process(std::int16_t sample) {
    const Extended x = sample;
    s.OscPhase = s.OscPhase + s.CentreFreq / s.SampleRate;
    s.OscPhase = s.OscPhase - std::trunc(s.OscPhase);
    // Two pi cut to nine decimals. With more digits SinCos would get slightly different angles and
    // the comparison to the bit would fail.
    const Extended theta = s.OscPhase * 6.283185307L;
    Extended sn, c;
    SinCos(theta, sn, c);
    if (s.WideMode) {
      s.RingI[s.FilterIndex] = x * c / 16384;
      s.RingQ[s.FilterIndex] = x * sn / 16384;
    } else {
      s.PreI[s.PreIndex] = x * c;
      s.PreQ[s.PreIndex] = x * sn;
      s.PreIndex = (s.PreIndex + 1) % 128;
      // Samples 1 to 39 of each forty just fill the ring; the fortieth goes on to the filter.
      if (++s.PreCount < 40) return;
      s.PreCount = 0;
      Extended a = 0, b = 0;
      // After the write PreIndex stands at the oldest entry, so tap 0 meets the oldest sample. A
      // walk of 128 steps round a ring of 128 leaves the index where it began, ready for the next
      // write.
      for (int k = 0; k < 128; ++k) {
        a = a + PreTaps[k] * s.PreI[s.PreIndex];
        b = b + PreTaps[k] * s.PreQ[s.PreIndex];
        s.PreIndex = (s.PreIndex + 1) % 128;
      }
      s.RingI[s.FilterIndex] = a / 16384;
      s.RingQ[s.FilterIndex] = b / 16384;
    }
    s.FilterIndex = (s.FilterIndex + 1) % s.FilterLength;
    // The ring index has already moved on, so outputs that are dropped by the decimation still
    // take their place in the filter's past.
    if (++s.DecimationCount < s.DecimationFactor) return;
    s.DecimationCount = 0;
    Extended a = 0, b = 0;
    // Starts at the oldest entry and adds in tap order. Another order, or folding the symmetric
    // taps together, could round differently and lose the bit-for-bit match.
    for (int k = 0; k < s.FilterLength; ++k) {
      a = a + s.FilterTaps[k] * s.RingI[s.FilterIndex];
      b = b + s.FilterTaps[k] * s.RingQ[s.FilterIndex];
      s.FilterIndex = (s.FilterIndex + 1) % s.FilterLength;
    }
    s.HistI[s.HistIndex] = a;
    s.HistQ[s.HistIndex] = b;
    s.HistIndex = (s.HistIndex + 1) % 256;
  }
};

class BitExactEveryMode : public DownConverterTest, public testing::WithParamInterface<int> {};

TEST_P(BitExactEveryMode, MatchesThePlainReadingBitForBit) {
  StartReceiver(1234.56L, GetParam());
  auto plain = std::make_unique<PlainReceiver>();
  // Settings and chain state are two base classes of the model's state, so each is copied through
  // its own cast. After this both sides start alike.
  static_cast<ReceiverSettings&>(plain->s) = Settings();
  static_cast<DownConverterState&>(plain->s) = Chain();
  std::mt19937 random(42);
  std::uniform_int_distribution<int> level(-32768, 32767);
  // The largest main ratio is 64, so behind the decimation by 40 one history entry takes 2560
  // samples. 10240 samples give four of them even then.
  for (int i = 0; i < 40 * 64 * 4; ++i) {
    const auto x = std::int16_t(level(random));
    ProcessSample(x);
    plain->Process(x);
  }
  // Guards the comparisons below: two histories still full of zeros would also match.
  ASSERT_NE(rx_->HistI()[(rx_->HistIndex() + 255) % 256], 0) << "the history was written";
  EXPECT_EQ(rx_->HistIndex(), plain->s.HistIndex);
  EXPECT_EQ(Chain().FilterIndex, plain->s.FilterIndex);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(rx_->HistI()[i], plain->s.HistI[i]) << "entry " << i;
    ASSERT_EQ(rx_->HistQ()[i], plain->s.HistQ[i]) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, BitExactEveryMode, testing::Range(0, 12));

}  // namespace

namespace {

class FrontEndEveryNarrowMode : public DownConverterTest,
                                public testing::WithParamInterface<int> {};

// A render on several threads runs the front of the chain for stretches of
// input on their own, from 128 samples before each, and feeds what they
// give to one main filter: its history must be the whole chain's, to the bit.
TEST_P(FrontEndEveryNarrowMode, StretchesFedToOneMainFilterGiveTheWholeChainsHistory) {
  StartReceiver(1234.56L, GetParam());
  std::mt19937 random(5);
  std::uniform_int_distribution<int> level(-32768, 32767);
  std::vector<std::int16_t> input(40 * 64 * 5 + 77);
  for (auto& sample : input) sample = std::int16_t(level(random));
  rx_->ProcessSamples(input);

  Receiver main_filter;
  ReceiverTestAccess::Settings(main_filter) = Settings();
  // The phase is carried forward one NextPhase at a time. Multiplying the step by the sample
  // number would round differently and break the match to the bit.
  const Extended step = rx_->PhaseStep();
  Extended phase = 0;
  std::int64_t phase_at = 0;
  std::int64_t next = 0;
  // Stretches that start right at one of the pre-decimator's outputs (79,
  // 119) or anywhere between two, some shorter than its warm-up.
  const std::int64_t lengths[] = {79, 40, 300, 1, 1020, 37, 413};
  int stretch = 0;
  for (std::int64_t start = 0; start < std::int64_t(input.size()); ++stretch) {
    const std::int64_t end =
        std::min<std::int64_t>(input.size(), start + lengths[stretch % std::size(lengths)]);
    // A pre-filter output reaches back 128 samples. The first new output of a stretch ends at or
    // after its start, so a run-up of kPreRingLength holds all the samples it needs.
    const std::int64_t from = std::max<std::int64_t>(0, start - kPreRingLength);
    for (; phase_at < from; ++phase_at) phase = Receiver::NextPhase(phase, step);
    Receiver front;
    ReceiverTestAccess::Settings(front) = Settings();
    front.StartChainAt(from, phase);
    std::vector<RingInput> outputs;
    outputs.reserve(input.size() / kPreDecimation);
    front.SetRingInputSink(&outputs);
    front.ProcessSamples(std::span(input).subspan(std::size_t(from), std::size_t(end - from)));
    // The number of outputs due before the front starts, and so the number of its first one. For
    // the one-sample stretch at 419, from is 291 and first is 7; the front gives outputs 7 to 9.
    const std::int64_t first = from / kPreDecimation;
    ASSERT_EQ(first + std::int64_t(outputs.size()), end / kPreDecimation) << "start " << start;
    // Skips the run-up's outputs, which were fed already or lack part of their past. In the
    // stretch at 419 next is already 10, so nothing is fed; the one at 420 begins with outputs[10
    // - 7].
    for (; next < end / kPreDecimation; ++next)
      main_filter.ProcessRingInput(outputs[std::size_t(next - first)]);
    const std::array<Extended, 256> untouched{};
    EXPECT_EQ(front.HistI(), untouched) << "the front leaves the main filter alone";
    start = end;
  }
  EXPECT_EQ(main_filter.HistIndex(), rx_->HistIndex());
  EXPECT_EQ(main_filter.HistI(), rx_->HistI());
  EXPECT_EQ(main_filter.HistQ(), rx_->HistQ());
}

// Modes 6 to 11, the ones that run through the pre-decimator.
INSTANTIATE_TEST_SUITE_P(NarrowModes, FrontEndEveryNarrowMode, testing::Range(6, 12));

}  // namespace
