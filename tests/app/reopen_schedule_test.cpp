#include "app/reopen_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::seconds;

// The attempts' times after the loss, up to until.
std::vector<long> AttemptTimes(seconds until) {
  std::vector<long> times;
  for (seconds t = ReopenWait(seconds(0)); t <= until; t += ReopenWait(t))
    times.push_back(static_cast<long>(t.count()));
  return times;
}

TEST(ReopenSchedule, EveryFiveSecondsForTwoMinutesThenOnceAMinute) {
  std::vector<long> expected;
  for (long t = 5; t <= 120; t += 5) expected.push_back(t);
  for (long t : {180, 240, 300, 360}) expected.push_back(t);
  EXPECT_EQ(AttemptTimes(seconds(360)), expected);
  // A card gone for a day: about 1460 silent attempts where there were 17280.
  EXPECT_EQ(AttemptTimes(seconds(86400)).size(), 24u + (86400 - 120) / 60);
}

}  // namespace
