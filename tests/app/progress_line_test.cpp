/*
 * Checks the progress line in three parts: the wording chosen for a given width, when Update
 * writes and how it covers the line before, and the width used when the output is no terminal.
 * Text is given its numbers directly and Update its clock times, so nothing here waits or depends
 * on the machine's speed. The last test changes COLUMNS for the whole process and puts it back.
 */
#include "app/progress_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace {

TEST(ProgressLine, SaysThePartDoneTheSpeedAndTheTimeLeftInTheWidthItHas) {
  const struct {
    std::int64_t samples;
    // 0 stands for an unknown length: the text then gives the recorded time done, with no
    // percentage or time left.
    std::int64_t total;
    double elapsed;
    int width;
    const char* text;
  } cases[] = {
      // A quarter of an hour's recording in 3 s: 300x, 9 s to go.
      {7'200'000, 28'800'000, 3, 80, "vennoscope: 25% of the recording, 300x real time, 9 s left"},
      {7'200'000, 28'800'000, 3, 40, "vennoscope: 25%, 300x, 9 s left"},
      {7'200'000, 28'800'000, 3, 20, "vennoscope: 25%"},
      // Floored, never 100% before the end.
      {28'799'999, 28'800'000, 30, 80,
       "vennoscope: 99% of the recording, 120x real time, 0 s left"},
      {288'000'000, 28'800'000'000, 36, 80,
       "vennoscope: 1% of the recording, 1000x real time, 59 min 24 s left"},
      // 39 characters: the last column of 40 stays free.
      {288'000'000, 28'800'000'000, 36, 40, "vennoscope: 1%, 1000x, 59 min 24 s left"},
      {288'000'000, 28'800'000'000, 36, 39, "vennoscope: 1%, 1000x"},
      {8000 * 90, 8000 * 3600, 9, 80,
       "vennoscope: 2% of the recording, 10x real time, 5 min 51 s left"},
      // A header that says nothing of the length.
      {8000 * 125, 0, 2.5, 80, "vennoscope: 2 min 05 s of the recording, 50x real time"},
      {8000 * 125, 0, 2.5, 40, "vennoscope: 2 min 05 s, 50x"},
      {8000 * 125, 0, 2.5, 20, "2 min 05 s"},
      // Too narrow for anything whole: nothing rather than a cut number.
      {7'200'000, 28'800'000, 3, 3, ""},
  };
  // At 8000 samples a second, 8000 * 90 of 8000 * 3600 is 90 s of 3600 s, or 2.5%, floored to 2%.
  // Done in 9 s that is 10x, and the other 3510 s take 351 s, which is 5 min 51 s.
  for (const auto& c : cases) {
    const std::string text = ProgressLine::Text(c.samples, c.total, 8000, c.elapsed, c.width);
    EXPECT_EQ(text, c.text) << "at width " << c.width;
    EXPECT_LT(text.size(), std::size_t(c.width));
  }
}

TEST(ProgressLine, SilentAtFirstThenOverItselfAndWipedAtTheEnd) {
  std::ostringstream out;
  const auto start = ProgressLine::Clock::time_point{} + std::chrono::hours(1);
  ProgressLine line(out, 8000, 80, start);
  line.Update(80'000, 800'000, false, start + std::chrono::seconds(1));
  EXPECT_EQ(out.str(), "") << "a short render says nothing";
  // 400'000 samples are 50 s of recording done in 2 s, hence 25x, and the 50 s still to do take 2
  // s.
  line.Update(400'000, 800'000, false, start + std::chrono::seconds(2));
  const std::string first = "\rvennoscope: 50% of the recording, 25x real time, 2 s left";
  EXPECT_EQ(out.str(), first);
  // Only 0.1 s after the line before, so nothing is written.
  line.Update(440'000, 800'000, false, start + std::chrono::milliseconds(2100));
  EXPECT_EQ(out.str(), first) << "at most twice a second";
  line.Update(800'000, 800'000, false, start + std::chrono::seconds(4));
  const std::string second = "\rvennoscope: 100% of the recording, 25x real time";
  // The longer line before it leaves no end behind.
  const std::string padded = second + std::string(first.size() - second.size(), ' ');
  EXPECT_EQ(out.str(), first + padded);
  // Same moment as the last line, yet it writes: the true argument marks the end and is not held
  // back by the spacing. The wipe has one space fewer than first has characters, as its "\r" takes
  // no column.
  line.Update(800'000, 800'000, true, start + std::chrono::seconds(4));
  EXPECT_EQ(out.str(), first + padded + "\r" + std::string(first.size() - 1, ' ') + "\r");
}

// Not a terminal (a pipe): COLUMNS when it is a width, else 80.
TEST(ProgressLine, WidthOfWhatIsNoTerminal) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const char* kept = std::getenv("COLUMNS");
  // The value is copied because setenv and unsetenv below may invalidate the pointer from getenv.
  const std::optional<std::string> before = kept ? std::optional<std::string>(kept) : std::nullopt;
  const struct {
    const char* columns;  // nullptr: unset
    int width;
  } cases[] = {{nullptr, 80}, {"40", 40}, {"132", 132}, {"0", 80}, {"-5", 80}, {"40x", 80},
               {"", 80}};
  for (const auto& c : cases) {
    if (c.columns)
      ::setenv("COLUMNS", c.columns, 1);
    else
      ::unsetenv("COLUMNS");
    // EXPECT and not ASSERT, so that a wrong width still lets the loop end and COLUMNS be
    // restored.
    EXPECT_EQ(TerminalWidth(pipe_ends[1]), c.width) << (c.columns ? c.columns : "unset");
  }
  if (before)
    ::setenv("COLUMNS", before->c_str(), 1);
  else
    ::unsetenv("COLUMNS");
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
}

}  // namespace
