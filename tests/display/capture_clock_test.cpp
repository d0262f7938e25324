#include "display/capture_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

TEST(CaptureClockTest, TicksAreOneTickApartHoweverTheBuffersArrive) {
  const TickTimes run = Ticks(2000, 8000, Jittered);
  EXPECT_TRUE(run.log.empty()) << run.log.front();
  EXPECT_EQ(run.times.front(), Jittered(0));
  for (std::size_t i = 1; i < run.times.size(); ++i)
    ASSERT_EQ(run.times[i] - run.times[i - 1], 32) << i;
}

// From the capture's start, each tick's time is its samples' and never later
// than the moment it runs, however late its buffer came.
TEST(CaptureClockTest, FromTheCapturesStartATickIsNeverLaterThanItRuns) {
  const TickTimes run = Ticks(2000, 8000, Jittered, kSeven);
  EXPECT_TRUE(run.log.empty()) << run.log.front();
  for (std::size_t i = 0; i < run.times.size(); ++i) {
    ASSERT_EQ(run.times[i], kSeven + 32 * std::int64_t(i + 1)) << i;
    ASSERT_LE(run.times[i], Jittered(int(i))) << i;
  }
}

TEST(CaptureClockTest, ACalibratedRateSetsTheStep) {
  const TickTimes run = Ticks(2000, 8012.5L, [](int tick) { return kSeven + tick * 256000 / 8012; });
  EXPECT_TRUE(run.log.empty());
  for (std::size_t i = 0; i < run.times.size(); ++i) {
    const auto expected = std::int64_t(Extended(i) * 256000 / 8012.5L);
    ASSERT_EQ(run.times[i] - run.times[0], expected) << i;
  }
}

// The system clock and the samples part by more than a second: the time
// starts from the system clock again, said once on the log, and never runs
// back unless the system clock itself went back.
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
  EXPECT_GE(lead, 0);
  EXPECT_LE(lead, c.last_lead);
  const bool set_back = c.log.size() == 1 && c.log[0].find("ahead") != std::string::npos;
  for (std::size_t i = 1; i < run.times.size() && !set_back; ++i)
    ASSERT_GT(run.times[i], run.times[i - 1]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, CaptureDriftTest,
    testing::Values(
        // A stall of three seconds, then the queue delivered at once: no drift.
        DriftCase{"AStallIsNoDrift", 8000, 1000,
                  [](int tick) {
                    const std::int64_t taken = kSeven + tick * 32;
                    return tick >= 300 && tick < 394 ? kSeven + 394 * 32 : taken + 20;
                  },
                  {}, 20},
        DriftCase{"ClockSetForward", 8000, 1000,
                  [](int tick) { return kSeven + tick * 32 + (tick >= 100 ? 5000 : 0) + 20; },
                  {"vennoscope: the capture's time had drifted 5.000 s behind the system clock; "
                   "it follows the system clock again from 2026-12-17T07:00:"},
                  20},
        DriftCase{"ClockSetBack", 8000, 1000,
                  [](int tick) { return kSeven + tick * 32 - (tick >= 100 ? 5000 : 0) + 20; },
                  {"vennoscope: the capture's time had drifted 5.000 s ahead of the system clock; "
                   "it follows the system clock again from 2026-12-17T06:59:58.220"},
                  20},
        // A card 1 % slower than the rate given: a second behind after 100 s.
        DriftCase{"RateOffByOnePercent", 8080, 4000,
                  [](int tick) { return kSeven + tick * 32; },
                  {"vennoscope: the capture's time had drifted 1.0"}, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
