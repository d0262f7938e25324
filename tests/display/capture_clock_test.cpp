#include "display/capture_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kSeven = 1797490800000;  // 2026-12-17T07:00:00Z
constexpr int kTick = 256;

std::int64_t Milliseconds(const LocalTime& t) {
  const LocalTime utc = ToUtc(t);
  // Days of December 2026 after the 17th, enough for these tests.
  return kSeven + (utc.day - 17) * std::int64_t{86'400'000} +
         ((utc.hour - 7) * 3600 + utc.minute * 60 + utc.second) * std::int64_t{1000} +
         utc.millisecond;
}

// The capture as the window meets it: the system clock when each tick runs,
// which is when its buffer happened to be delivered, and the tick's time.
struct TickTimes {
  std::vector<std::int64_t> times;
  std::vector<std::string> log;
};

// With started, the capture starts then; without, its first tick anchors the time.
TickTimes Ticks(int count, Extended rate, const std::function<std::int64_t(int tick)>& wall_at,
                std::optional<std::int64_t> started = std::nullopt) {
  std::int64_t wall = started.value_or(0);
  std::ostringstream log;
  CaptureClock clock(SystemClock::Zone::Utc, log, [&] { return wall; });
  if (started) clock.Restart();
  TickTimes run;
  for (int tick = 0; tick < count; ++tick) {
    wall = wall_at(tick);
    clock.SamplesPassed(kTick, rate);
    run.times.push_back(Milliseconds(clock.Now()));
  }
  std::istringstream lines(log.str());
  for (std::string line; std::getline(lines, line);) run.log.push_back(line);
  return run;
}

// Two ticks a buffer of 64 ms, delivered late by anything up to 150 ms, and
// now and then four buffers at once, as a busy desktop delivers them.
std::int64_t Jittered(int tick) {
  const int buffer = tick / 2;
  const int late = (buffer * 37) % 151;
  const int held = buffer % 10 < 4 ? (4 - buffer % 10) * 64 : 0;
  return kSeven + buffer * 64 + 64 + late + held;
}

// Tick spacing where the correction is steered: 32 ms give or take 1 ms a second.
void ExpectSteadyTicks(const std::vector<std::int64_t>& times) {
  for (std::size_t i = 1; i < times.size(); ++i) {
    const std::int64_t step = times[i] - times[i - 1];
    ASSERT_TRUE(step >= 31 && step <= 33) << i << ": " << step;
  }
}

// Anchored by a first tick delivered 288 ms after its samples were taken,
// the time is steered back to the samples' own at 1 ms a second, never
// stepping: rows stay one tick apart, give or take a millisecond.
TEST(CaptureClockTest, AFirstTickDeliveredLateIsSteeredToItsSamplesTime) {
  constexpr int kTicks = 12'500;  // 400 s
  const TickTimes run = Ticks(kTicks, 8000, Jittered);
  EXPECT_TRUE(run.log.empty()) << run.log.front();
  EXPECT_EQ(run.times.front(), Jittered(0));
  ExpectSteadyTicks(run.times);
  const auto taken = [](int tick) { return kSeven + 32 * std::int64_t(tick + 1); };
  EXPECT_GE(run.times[3000] - taken(3000), 150);
  EXPECT_LE(std::abs(run.times.back() - taken(kTicks - 1)), 10);
}

TEST(CaptureClockTest, ACalibratedRateSetsTheStep) {
  // The card runs at the rate it was calibrated to: the steering has at most
  // the millisecond of the system clock's rounding to follow.
  const auto wall_at = [](int tick) {
    return kSeven + std::int64_t(std::floor(Extended(tick) * 256000 / 8012.5L));
  };
  const TickTimes run = Ticks(2000, 8012.5L, wall_at);
  EXPECT_TRUE(run.log.empty());
  for (std::size_t i = 0; i < run.times.size(); ++i) {
    const auto expected = std::int64_t(Extended(i) * 256000 / 8012.5L);
    ASSERT_LE(std::abs(run.times[i] - run.times[0] - expected), 1) << i;
  }
}

// A day of a card off its calibrated rate, its buffers delivered as
// Jittered's: the time follows the samples within the documented bound of
// the system clock, never steps back, and says nothing; the card's rate by
// the system clock is measured from the same comparison.
struct DayCase {
  const char* name;
  Extended ppm;  // how much faster the card runs than the 8000 Hz it was given
  const char* rate_text;
};

void PrintTo(const DayCase& c, std::ostream* out) {
  *out << c.name;
}

class CaptureDayTest : public testing::TestWithParam<DayCase> {};

TEST_P(CaptureDayTest, FollowsTheSystemClockWithoutSteppingBack) {
  constexpr int kTicks = 24 * 3600 * 8000 / kTick;
  constexpr std::int64_t kBound = 20;  // ms, as the README states
  const Extended card = 8000 * (1 + GetParam().ppm / 1'000'000);
  // When a tick's last sample was taken, in true milliseconds.
  const auto taken = [&](std::int64_t tick) {
    return Extended(kSeven) + Extended((tick + 1) * kTick) * 1000 / card;
  };
  std::int64_t wall = kSeven;
  std::ostringstream log;
  CaptureClock clock(SystemClock::Zone::Utc, log, [&] { return wall; });
  ASSERT_FALSE(clock.Restart());
  std::int64_t last = std::numeric_limits<std::int64_t>::min();
  Extended worst = 0;
  for (int tick = 0; tick < kTicks; ++tick) {
    // A buffer's two ticks come together, late by Jittered's delay.
    const int buffer_end = tick | 1;
    const std::int64_t delay = Jittered(tick) - (kSeven + 64 * (tick / 2 + 1));
    wall = std::int64_t(std::floor(taken(buffer_end))) + delay;
    clock.SamplesPassed(kTick, 8000);
    const std::int64_t now = clock.Milliseconds();
    ASSERT_GT(now, last) << tick;
    last = now;
    worst = std::max(worst, std::fabs(Extended(now) - taken(tick)));
  }
  EXPECT_LT(worst, kBound);
  EXPECT_EQ(log.str(), "");
  const std::optional<CardRateMeasure> rate = clock.MeasuredCardRate();
  ASSERT_TRUE(rate.has_value());
  EXPECT_NEAR(double(rate->hz), double(card), 0.005);
  EXPECT_LT(rate->uncertainty_hz, 0.005L);
  EXPECT_EQ(CardRateText(*rate), GetParam().rate_text);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CaptureDayTest,
    testing::Values(
        DayCase{"True", 0, "card rate 8000.00 Hz by the system clock over 6 h"},
        DayCase{"FiftyPpmFast", 50, "card rate 8000.40 Hz by the system clock over 6 h"},
        DayCase{"FiftyPpmSlow", -50, "card rate 7999.60 Hz by the system clock over 6 h"}),
    [](const auto& info) { return std::string(info.param.name); });

// A gap is a restart after samples have passed; the card's rate is then
// measured afresh.
TEST(CaptureClockTest, ARestartAfterSamplesIsAGapAndMeasuresTheCardAfresh) {
  std::int64_t wall = kSeven;
  std::ostringstream log;
  CaptureClock clock(SystemClock::Zone::Utc, log, [&] { return wall; });
  EXPECT_FALSE(clock.Restart());
  for (int tick = 0; tick < 20 * 60 * 8000 / kTick; ++tick) {
    wall = kSeven + 32 * (tick + 1);
    clock.SamplesPassed(kTick, 8000);
  }
  ASSERT_TRUE(clock.MeasuredCardRate().has_value());
  wall += 60'000;
  EXPECT_TRUE(clock.Restart());
  EXPECT_FALSE(clock.MeasuredCardRate().has_value());
  EXPECT_EQ(clock.Milliseconds(), wall);
  // Attempts that open nothing are no further gaps.
  wall += 5000;
  EXPECT_FALSE(clock.Restart());
  EXPECT_EQ(clock.Milliseconds(), wall);
}

// The system clock and the samples part by more than two seconds: the time
// takes the system clock's again, said once on the log, and never runs back
// unless the system clock is behind the samples.
struct DriftCase {
  const char* name;
  Extended rate;
  int ticks;
  std::function<std::int64_t(int tick)> wall_at;
  std::vector<std::string> log;  // the start of each line
  std::int64_t last_lead;        // how far the system clock is ahead at the last tick, at most
};

void PrintTo(const DriftCase& c, std::ostream* out) {
  *out << c.name;
}

class CaptureDriftTest : public testing::TestWithParam<DriftCase> {};

TEST_P(CaptureDriftTest, StartsFromTheSystemClockAgainAndSaysSo) {
  const DriftCase& c = GetParam();
  const TickTimes run = Ticks(c.ticks, c.rate, c.wall_at);
  ASSERT_EQ(run.log.size(), c.log.size());
  for (std::size_t i = 0; i < run.log.size(); ++i)
    EXPECT_TRUE(run.log[i].starts_with(c.log[i])) << run.log[i];
  const std::int64_t lead = c.wall_at(c.ticks - 1) - run.times.back();
  EXPECT_LE(std::abs(lead), c.last_lead);
  // Only a line that says so steps back.
  const bool set_back = std::any_of(run.log.begin(), run.log.end(), [](const std::string& line) {
    return line.find("steps back") != std::string::npos;
  });
  EXPECT_EQ(set_back,
            std::string(c.name).ends_with("Back") || std::string(c.name).ends_with("Low"));
  for (std::size_t i = 1; i < run.times.size() && !set_back; ++i)
    ASSERT_GT(run.times[i], run.times[i - 1]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, CaptureDriftTest,
    testing::Values(
        // A stall of three seconds, then the queue delivered at once: no drift.
        DriftCase{"AStallIsNoDrift",
                  8000,
                  1000,
                  [](int tick) {
                    const std::int64_t taken = kSeven + tick * 32;
                    return tick >= 300 && tick < 394 ? kSeven + 394 * 32 : taken + 20;
                  },
                  {},
                  20},
        DriftCase{"ClockSetForward",
                  8000,
                  1000,
                  [](int tick) { return kSeven + tick * 32 + (tick >= 100 ? 5000 : 0) + 20; },
                  {"vennoscope: the capture's time had drifted 5.000 s behind the system clock; "
                   "it follows the system clock again from 2026-12-17T07:00:"},
                  20},
        DriftCase{"ClockSetBack",
                  8000,
                  1000,
                  [](int tick) { return kSeven + tick * 32 - (tick >= 100 ? 5000 : 0) + 20; },
                  {"vennoscope: the capture's time had drifted 5.000 s ahead of the system clock; "
                   "it steps back to follow the system clock again from 2026-12-17T06:59:58.220"},
                  20},
        // A card 1 % slower than the rate given, 10 ms a second where 1 ms is
        // steered: two seconds behind after some 220 s.
        DriftCase{"RateOnePercentHigh",
                  8080,
                  9000,
                  [](int tick) { return kSeven + tick * 32; },
                  {"vennoscope: the capture's time had drifted 2.0"},
                  2200},
        // 1 % faster: the samples' time runs ahead, and steps back.
        DriftCase{"RateOnePercentLow",
                  7920,
                  9000,
                  [](int tick) { return kSeven + tick * 32; },
                  {"vennoscope: the capture's time had drifted 2.0"},
                  2200}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
