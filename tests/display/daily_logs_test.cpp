// --log and --meteor-log with %Y %m %d: a file for each day, each with its
// header, a day's rows never split across two files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/daily_file_name.h"
#include "display/meteor_event_log.h"
#include "display/peak_log.h"
#include "tests/display/display_fakes.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that line ends are compared as written. A file that cannot be opened gives an
// empty text, which then fails against the expected header.
std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DailyFileName, FillsTheDateFieldsOnly) {
  LocalTime day = At(23, 59);
  // One-digit values, to show that month and day are padded to two digits.
  day.month = 3;
  day.day = 7;
  EXPECT_EQ(DailyFileName("peaks-%Y%m%d.csv", day), "peaks-20260307.csv");
  EXPECT_EQ(DailyFileName("obs/%d.%m.%Y-100%.csv", day), "obs/07.03.2026-100%.csv");
  // %H and %M stay as they are: only %Y, %m and %d are fields, and case matters, so %y further
  // down does not make a pattern either.
  EXPECT_EQ(DailyFileName("%H%M%Y", day), "%H%M2026");
  EXPECT_TRUE(IsDailyPattern("peaks-%d.csv"));
  EXPECT_FALSE(IsDailyPattern("peaks-100%.csv"));
  EXPECT_FALSE(IsDailyPattern("peaks-%y.csv"));
}

TEST(DailyFileName, FieldsInTheFolderAreRefused) {
  EXPECT_EQ(DailyPatternProblem("logs-%Y/peaks-%m%d.csv"),
            "logs-%Y/peaks-%m%d.csv: %Y, %m and %d go in the file's name, not in its folder");
  // A folder that does not exist is also reported. The path is relative, so the test relies on no
  // such folder in the working directory.
  EXPECT_TRUE(DailyPatternProblem("missing-folder/peaks-%Y%m%d.csv"));
}

// Only the time differs between entries. The tests pass the same entry to PeakLogRow to get the
// expected line, so the other values just have to be fixed.
PeakLogEntry EntryAt(const LocalTime& time) {
  PeakLogEntry e;
  e.time = time;
  e.peak_hz = 1725;
  e.centre_hz = 1600;
  e.scan_width_hz = 3200;
  e.fine_peak_hz = 1725.25L;
  return e;
}

TEST(DailyPeakLog, ANewFileWithItsHeaderAtMidnightAndEachRowInItsDaysFile) {
  const fs::path folder = UniqueTestFolder("venno_daily");
  const std::string header = std::string(PeakLog::kHeader) + "\n";
  PeakLog log;
  std::string error;
  ASSERT_TRUE(log.Start((folder / "peaks-%Y%m%d.csv").string(), error)) << error;
  // Start only takes the pattern; the first Row creates the file, since the row's own time decides
  // the day.
  EXPECT_TRUE(fs::is_empty(folder)) << "no file before its day's first row";
  LocalTime next_day = At(0, 0, 1);
  next_day.day = 18;
  LocalTime midnight = At(0, 0);
  midnight.day = 18;
  const std::vector<LocalTime> rows = {At(23, 59, 58), At(23, 59, 59, 999), midnight, next_day,
                                       // The clock set back over midnight: yesterday's file.
                                       At(23, 59, 59, 999), next_day};
  // Rows 0 and 1 fall on the 17th, 2 and 3 on the 18th, 4 on the 17th again and 5 on the 18th.
  // Going back to a day must append to its file, with neither the old rows lost nor a second
  // header written.
  for (const LocalTime& t : rows) ASSERT_TRUE(log.Row(EntryAt(t))) << log.Failure();
  ASSERT_TRUE(log.Close(error)) << error;

  // Builds a whole file from one header and the rows with the given indexes, in that order.
  const auto expected = [&](std::vector<int> which) {
    std::string text = header;
    for (int i : which) text += PeakLogRow(EntryAt(rows[i])) + "\n";
    return text;
  };
  EXPECT_EQ(Text(folder / "peaks-20261217.csv"), expected({0, 1, 4}));
  EXPECT_EQ(Text(folder / "peaks-20261218.csv"), expected({2, 3, 5}));
  fs::remove_all(folder);
}

// A day's file that cannot be opened loses that day's rows, told as a
// failure, and the next day's file opens as usual.
TEST(DailyPeakLog, ADayThatCannotBeOpenedLosesItsRowsAndTheNextDayOpens) {
  const fs::path folder = UniqueTestFolder("venno_daily");
  PeakLog log;
  std::string error;
  ASSERT_TRUE(log.Start((folder / "peaks-%Y%m%d.csv").string(), error)) << error;
  // A directory under the very name the day's file would get makes opening it fail. It can be put
  // there after Start because Start opens nothing.
  fs::create_directory(folder / "peaks-20261217.csv");
  EXPECT_FALSE(log.Row(EntryAt(At(23, 0))));
  EXPECT_NE(log.Failure().find("peaks-20261217.csv"), std::string::npos) << log.Failure();
  LocalTime next_day = At(0, 0, 1);
  next_day.day = 18;
  EXPECT_TRUE(log.Row(EntryAt(next_day)));
  // Failure describes the present state and is emptied by the next row that gets through, while
  // RowsLost keeps its count.
  EXPECT_TRUE(log.Failure().empty()) << log.Failure();
  EXPECT_EQ(log.RowsLost(), 1);
  ASSERT_TRUE(log.Close(error));
  fs::remove_all(folder);
}

TEST(DailyMeteorLog, EventsGoToTheFileOfTheUtcDayTheyStarted) {
  const fs::path folder = UniqueTestFolder("venno_daily");
  MeteorEventLog log;
  std::string error;
  ASSERT_TRUE(log.Open((folder / "meteors-%Y%m%d.csv").string(), error)) << error;
  const std::int64_t midnight = WallMilliseconds(LocalTime{2026, 12, 18, 0, 0, 0, 0, 0});
  std::vector<MeteorEvent> events(3);
  // From 23:59:58 on the 17th to half a second into the 18th: filing by the end time would put it
  // in the wrong file.
  events[0].start_ms = midnight - 2000;
  events[0].end_ms = midnight + 500;  // ends after midnight: still the day it started
  events[1].start_ms = midnight + 1000;
  events[2].start_ms = midnight + 5000;
  for (MeteorEvent& e : events) {
    // Only the first event has its end set above; the others get 300 ms.
    if (e.end_ms == 0) e.end_ms = e.start_ms + 300;
    e.peak_ms = e.start_ms;
    log.OnMeteorEvent(e);
  }
  ASSERT_TRUE(log.Close(error)) << error;
  const std::string header = std::string(kMeteorLogHeader) + "\n";
  EXPECT_EQ(Text(folder / "meteors-20261217.csv"), header + MeteorEventRow(events[0]) + "\n");
  EXPECT_EQ(Text(folder / "meteors-20261218.csv"),
            header + MeteorEventRow(events[1]) + "\n" + MeteorEventRow(events[2]) + "\n");
  EXPECT_EQ(log.RowsLost(), 0);
  fs::remove_all(folder);
}

// A station's details head every day's file of both logs.
TEST(DailyLogs, EachDaysFileBeginsWithTheStationsLines) {
  const fs::path folder = UniqueTestFolder("venno_daily");
  // Each line carries its own line end, because the column header is expected directly after this
  // text.
  const std::string station = "# code: XY01\n# frequency_standard: GPSDO\n";
  PeakLog peaks;
  // Set before Start, and below before Open, so that the lines are known when the first file gets
  // its head.
  peaks.SetStationLines(station);
  MeteorEventLog meteors;
  meteors.SetStationLines(station);
  std::string error;
  ASSERT_TRUE(peaks.Start((folder / "peaks-%Y%m%d.csv").string(), error)) << error;
  ASSERT_TRUE(meteors.Open((folder / "meteors-%Y%m%d.csv").string(), error)) << error;
  LocalTime next_day = At(0, 0, 1);
  next_day.day = 18;
  for (const LocalTime& t : {At(23, 59, 59), next_day}) {
    ASSERT_TRUE(peaks.Row(EntryAt(t))) << peaks.Failure();
    MeteorEvent event;
    // The wall time can serve as the UTC start because At sets no offset from UTC, so both logs
    // change files at the same midnight.
    event.start_ms = WallMilliseconds(t);
    event.peak_ms = event.start_ms;
    event.end_ms = event.start_ms + 300;
    meteors.OnMeteorEvent(event);
    const std::string day = t.day == 17 ? "20261217" : "20261218";
    // Both logs are still open here, so a row has to be in its file by the time Row or
    // OnMeteorEvent returns, not just after Close.
    EXPECT_EQ(Text(folder / ("peaks-" + day + ".csv")),
              station + PeakLog::kHeader + "\n" + PeakLogRow(EntryAt(t)) + "\n");
    EXPECT_EQ(Text(folder / ("meteors-" + day + ".csv")),
              station + std::string(kMeteorLogHeader) + "\n" + MeteorEventRow(event) + "\n");
  }
  ASSERT_TRUE(peaks.Close(error)) << error;
  ASSERT_TRUE(meteors.Close(error)) << error;
  fs::remove_all(folder);
}

}  // namespace
