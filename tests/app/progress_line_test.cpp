#include "app/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(ProgressLine, SaysThePartDoneTheSpeedAndTheTimeLeft) {
  const struct {
    std::int64_t samples;
    std::int64_t total;
    double elapsed;
    const char* text;
  } cases[] = {
      // A quarter of an hour's recording in 3 s: 300x, 9 s to go.
      {7'200'000, 28'800'000, 3, "vennoscope: 25% of the recording, 300x real time, 9 s left"},
      // Floored, never 100% before the end.
      {28'799'999, 28'800'000, 30, "vennoscope: 99% of the recording, 120x real time, 0 s left"},
      {288'000'000, 28'800'000'000, 36,
       "vennoscope: 1% of the recording, 1000x real time, 59 min 24 s left"},
      {8000 * 90, 8000 * 3600, 9,
       "vennoscope: 2% of the recording, 10x real time, 5 min 51 s left"},
      // A header that says nothing of the length.
      {8000 * 125, 0, 2.5, "vennoscope: 2 min 05 s of the recording, 50x real time"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressLine::Text(c.samples, c.total, 8000, c.elapsed), c.text);
}

TEST(ProgressLine, SilentAtFirstThenOverItselfAndWipedAtTheEnd) {
  std::ostringstream out;
  const auto start = ProgressLine::Clock::time_point{} + std::chrono::hours(1);
  ProgressLine line(out, 8000, start);
  line.Update(80'000, 800'000, false, start + std::chrono::seconds(1));
  EXPECT_EQ(out.str(), "") << "a short render says nothing";
  line.Update(400'000, 800'000, false, start + std::chrono::seconds(2));
  const std::string first = "\rvennoscope: 50% of the recording, 25x real time, 2 s left";
  EXPECT_EQ(out.str(), first);
  line.Update(440'000, 800'000, false, start + std::chrono::milliseconds(2100));
  EXPECT_EQ(out.str(), first) << "at most twice a second";
  line.Update(800'000, 800'000, false, start + std::chrono::seconds(4));
  const std::string second = "\rvennoscope: 100% of the recording, 25x real time";
  // The longer line before it leaves no end behind.
  const std::string padded = second + std::string(first.size() - second.size(), ' ');
  EXPECT_EQ(out.str(), first + padded);
  line.Update(800'000, 800'000, true, start + std::chrono::seconds(4));
  EXPECT_EQ(out.str(), first + padded + "\r" + std::string(first.size() - 1, ' ') + "\r");
}

}  // namespace
