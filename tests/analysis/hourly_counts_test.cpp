/*
 * Feeds HourlyCounts ticks, captures and events at chosen times and checks the covered time, the
 * meteors of each hour and the month's table. Hours go by one running number, so the hour after
 * the last of January is simply one more. Coverage decides what the table shows: a count appears
 * for an hour observed long enough, and an earlier table fills in others. The last test checks the
 * counts against the events of a whole detector run.
 */
#include "analysis/hourly_counts.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/analysis/detector_run.h"
#include "tests/analysis/test_recording.h"

namespace {

// 2027-01-01 10:00 UTC.
const std::int64_t kTen = HourNumber(2027, 1, 1, 10);
const std::int64_t kTenMs = kTen * kMillisecondsPerHour;
constexpr Extended kTick = 0.032L;

// Ticks every 32 ms over [from_ms, to_ms] of the hour, from its start.
struct Ticks {
  std::int64_t from_ms;
  std::int64_t to_ms;
};

}  // namespace

TEST(HourlyCounts, TicksCoverTheTimeBetweenThemAndAnHourNeedsNinetyPercent) {
  constexpr std::int64_t kMinute = 60'000;
  struct Case {
    const char* what;
    std::vector<Ticks> ticks;
    std::int64_t covered_ms;
    bool observed;
  };
  // A tick covers the 32 ms that end at it, so the run from 40 min adds 20 min and 32 ms to the
  // first 30. The minutes used are whole numbers of ticks (an hour is 112,500), so a run ends
  // exactly on its limit.
  const Case cases[] = {
      {"the whole hour", {{32, 3'600'000}}, 3'600'000, true},
      {"a first tick covers the tick before it", {{32, 32}}, 32, false},
      {"a gap of capture is not covered",
       {{32, 30 * kMinute}, {40 * kMinute, 3'600'000}},
       50 * kMinute + 32,
       false},
      {"54 minutes are 90%", {{32, 54 * kMinute}}, 54 * kMinute, true},
      {"a little less is not", {{32, 54 * kMinute - 32}}, 54 * kMinute - 32, false},
      {"time covered twice (a clock set back) counts once",
       {{32, 40 * kMinute}, {30 * kMinute, 3'600'000}},
       3'600'000,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HourlyCounts counts;
    for (const Ticks& run : c.ticks) {
      for (std::int64_t ms = run.from_ms; ms <= run.to_ms; ms += 32)
        counts.AddTick(kTenMs + ms, kTick);
    }
    EXPECT_EQ(counts.CoveredMs(kTen), c.covered_ms);
    EXPECT_EQ(counts.Observed(kTen), c.observed);
    // A tick at the very end of the hour lies wholly in that hour and leaves nothing to the next.
    EXPECT_EQ(counts.CoveredMs(kTen + 1), 0);
  }
}

TEST(HourlyCounts, CountsMeteorsInTheHourTheyStartedAndNothingElse) {
  HourlyCounts counts;
  const auto event = [](std::int64_t start_ms, EventKind kind) {
    MeteorEvent e;
    e.start_ms = start_ms;
    e.end_ms = start_ms + 800;
    e.kind = kind;
    return e;
  };
  // Ends 799 ms into the hour under test but counts for the one before.
  counts.AddEvent(event(kTenMs - 1, EventKind::Meteor));
  counts.AddEvent(event(kTenMs + 3'599'999, EventKind::Meteor));
  counts.AddEvent(event(kTenMs + 10, EventKind::Meteor));
  counts.AddEvent(event(kTenMs + 20, EventKind::Long));
  counts.AddEvent(event(kTenMs + 30, EventKind::Broadband));
  counts.AddEvent(event(kTenMs + 40, EventKind::NoiseJump));
  EXPECT_EQ(counts.Count(kTen - 1), 1);
  EXPECT_EQ(counts.Count(kTen), 2);
  EXPECT_EQ(counts.Count(kTen + 1), 0);
}

TEST(HourlyCounts, AMonthShowsObservedHoursAndKeepsAnEarlierRunsWhereThisOneDidNotObserve) {
  HourlyCounts counts;
  counts.AddCapture(kTenMs, kTenMs + kMillisecondsPerHour);              // 10h observed
  counts.AddCapture(kTenMs + kMillisecondsPerHour, kTenMs + 5'400'000);  // 11h half
  MeteorEvent meteor;
  meteor.start_ms = kTenMs + 5;
  counts.AddEvent(meteor);
  counts.AddEvent(meteor);
  // At 11:01:40, in the hour only half covered: this run's one meteor there does not replace the
  // earlier 6.
  meteor.start_ms = kTenMs + 3'700'000;
  counts.AddEvent(meteor);

  MonthTable earlier;
  earlier.year = 2027;
  earlier.month = 1;
  earlier.hours[0][9] = 7;   // 09h: not observed by this run, kept
  earlier.hours[0][10] = 4;  // 10h: this run observed it, its count wins
  earlier.hours[0][11] = 6;  // 11h: this run covered only half of it, kept
  counts.KeepEarlier(earlier);

  const MonthTable table = counts.Month(2027, 1);
  EXPECT_EQ(table.days, 31);
  EXPECT_EQ(table.hours[0][9], 7);
  EXPECT_EQ(table.hours[0][10], 2);
  EXPECT_EQ(table.hours[0][11], 6);
  EXPECT_EQ(table.hours[0][12], MonthTable::kNotObserved);
  // 7 + 2 + 6; hours not observed add nothing.
  EXPECT_EQ(table.Total(), 15);
}

TEST(HourlyCounts, EqualTheMeteorsOfTheEventLogAcrossTheEndOfAMonth) {
  // A run from 23:58 on the last day of January to 00:02 on 1 February.
  RecordingPlan plan;
  plan.seconds = 240;
  // Midnight is at 120 s. Echo 8 starts at 117 s and ends at 117.4 s, echo 9 starts at 131 s, so
  // none crosses the hour.
  for (int k = 0; k < 16; ++k) plan.echoes.push_back({5.0 + 14 * k, 0.4, 20, 700 + 100.0 * k, 0});
  plan.clicks.push_back({62.5, 0.01, 30});
  DetectorRun run;
  run.start_ms = HourNumber(2027, 1, 31, 23) * kMillisecondsPerHour + 58 * 60'000;
  // Each hour gets two minutes, about 3%, far below the usual 90%; without this lower limit both
  // would show as not observed.
  HourlyCounts counts(0.01L);
  const std::vector<MeteorEvent> events = DetectEvents(MakeRecording(plan), run, &counts);

  const std::int64_t last_hour = HourNumber(2027, 1, 31, 23);
  int before = 0, after = 0;
  for (const MeteorEvent& e : events) {
    if (!e.Counted()) continue;
    (HourOfMilliseconds(e.start_ms) == last_hour ? before : after) += 1;
  }
  EXPECT_EQ(before + after, 16);
  EXPECT_EQ(counts.Count(last_hour), before);
  EXPECT_EQ(counts.Count(last_hour + 1), after);
  const std::vector<std::pair<int, int>> months = {{2027, 1}, {2027, 2}};
  EXPECT_EQ(counts.Months(), months);
  EXPECT_EQ(counts.Month(2027, 1).hours[30][23], before);
  EXPECT_EQ(counts.Month(2027, 1).Total(), before);
  EXPECT_EQ(counts.Month(2027, 2).hours[0][0], after);
  EXPECT_EQ(counts.Month(2027, 2).Total(), after);
}
