#include "display/silence_watch.h"

#include <gtest/gtest.h>

#include <string>

#include "display/peak_log.h"

namespace {

using Change = SilenceWatch::Change;

// Columns of a second of input each: 'n' noise, 's' silent. What
// the watch said at each column: '.' nothing, 'B' began, 'E' ended.
std::string Told(const std::string& columns) {
  SilenceWatch watch(std::chrono::seconds(4));
  std::string told;
  for (const char column : columns) {
    const Change change = watch.Column(column == 's', 1);
    told += change == Change::Began ? 'B' : change == Change::Ended ? 'E' : '.';
  }
  return told;
}

TEST(SilenceWatch, TellsALongSilenceOnceAndItsEndOnce) {
  const struct {
    const char* columns;
    const char* told;
  } cases[] = {
      {"nnnnnn", "......"},
      // Shorter than the limit: nothing.
      {"nsssnn", "......"},
      // Reached at the limit, told once however long it goes on.
      {"nsssssssnn", "....B...E."},
      // Silent from the first column.
      {"ssssssn", "...B..E"},
      // One column with noise starts the count again.
      {"sssnsssssn", ".......B.E"},
      // A second silence is told again, counted from its own start.
      {"sssssnsssssn", "...B.E...B.E"},
      {"sssssnsssn", "...B.E...."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.columns);
    EXPECT_EQ(Told(row.columns), row.told);
  }
}

// Counted in input, whatever the columns' length.
TEST(SilenceWatch, CountsSecondsOfInputAndSaysHowLong) {
  SilenceWatch watch(std::chrono::seconds(60));
  EXPECT_EQ(watch.Column(true, 10), Change::None);
  EXPECT_FALSE(watch.Silent());
  EXPECT_EQ(watch.Column(true, 50.5), Change::Began);
  EXPECT_TRUE(watch.Silent());
  EXPECT_EQ(watch.Column(true, 30), Change::None);
  EXPECT_EQ(watch.Column(false, 1), Change::Ended);
  EXPECT_FALSE(watch.Silent());
  EXPECT_EQ(watch.Lasted(), 90);
}

// Zeros only, or a spectrum with no power at all (the log's -9990 dB).
TEST(SilenceWatch, AColumnIsSilentWithNoSampleHeardOrNoPower) {
  EXPECT_TRUE(SilentColumn(false, -40));
  EXPECT_TRUE(SilentColumn(true, kSilenceDb));
  EXPECT_FALSE(SilentColumn(true, -140));
}

}  // namespace
