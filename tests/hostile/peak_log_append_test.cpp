#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "display/peak_log.h"
#include "tests/hostile/planted_folder.h"

namespace {

namespace fs = std::filesystem;

PeakLogEntry Entry(int second) {
  PeakLogEntry e;
  e.time = LocalTime{2026, 12, 17, 7, 0, second, 32, 3600};
  e.peak_hz = 1725;
  e.peak_db = -12.5L;
  e.centre_hz = 1600;
  e.scan_width_hz = 3200;
  e.fine_peak_hz = 1725.25L;
  e.noise_floor_db = -60;
  return e;
}

std::string Rows(int count, PeakLogLayout layout = PeakLogLayout::Current,
                 bool reference = false) {
  std::string rows;
  for (int i = 0; i < count; ++i) rows += PeakLogRow(Entry(i), reference, layout) + "\n";
  return rows;
}

const std::string kHeader = std::string(PeakLog::kHeader) + "\n";
const std::string kStation = "# code: XY01\n# locator: JN97ma\n";

// Whatever stands under the log's name when --log or Log Peaks opens it:
// rows are added after what is there, or it is refused with a message and
// left exactly as it was.
struct AppendCase {
  const char* name;
  std::function<void(const std::string& path)> plant;
  // What the file holds before the two rows; unused when refused.
  std::string kept;
  // The refusal, "@" standing for the path; empty when the log opens.
  std::string error = "";
  // Where the log is, in the case's folder.
  const char* log_name = "peaks.csv";
  // The rows' columns: a file begun with the earlier header keeps them.
  PeakLogLayout layout = PeakLogLayout::Current;
  bool reference = false;
  // The station's lines the run gives a new file.
  std::string station = "";
};

void PrintTo(const AppendCase& c, std::ostream* out) {
  *out << c.name;
}

std::function<void(const std::string&)> Holding(std::string bytes) {
  return [bytes](const std::string& path) { WriteBytes(path, bytes); };
}

class PeakLogAppendTest : public testing::TestWithParam<AppendCase> {
 protected:
  PlantedFolder folder_;
};

TEST_P(PeakLogAppendTest, AddsWholeRowsAfterWhatIsThereOrRefusesAndTouchesNothing) {
  const AppendCase& c = GetParam();
  const std::string path = folder_.Path(c.log_name);
  if (c.plant) c.plant(path);
  const PlantedFolder::Snapshot before = folder_.Take();

  PeakLog log;
  log.SetReferenceColumns(c.reference);
  log.SetStationLines(c.station);
  std::string error;
  const bool opened = log.Append(path, error);
  if (!c.error.empty()) {
    EXPECT_FALSE(opened);
    std::string expected = c.error;
    expected.replace(expected.find('@'), 1, path);
    EXPECT_EQ(error, expected);
    EXPECT_EQ(PlantedFolder::Changes(before, folder_.Take()), std::set<std::string>());
    return;
  }
  ASSERT_TRUE(opened) << error;
  // Said once, when the file is opened.
  EXPECT_EQ(log.Notice(), c.layout == PeakLogLayout::Current
                              ? ""
                              : path +
                                    " keeps its earlier columns (no mid_utc_time, snr_db or "
                                    "warm_up); a new log file gets them");
  EXPECT_TRUE(log.Row(Entry(0)));
  EXPECT_TRUE(log.Row(Entry(1)));
  EXPECT_TRUE(log.Close(error)) << error;
  EXPECT_EQ(ReadBytes(path), c.kept + Rows(2, c.layout, c.reference));
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, PeakLogAppendTest,
    testing::Values(
        AppendCase{"NewFile", nullptr, kHeader},
        AppendCase{"EmptyFile", Holding(""), kHeader},
        AppendCase{"HeaderOnly", Holding(kHeader), kHeader},
        AppendCase{"HeaderWithoutItsNewline", Holding(PeakLog::kHeader), kHeader},
        // A run that crashed in the middle of a row: that row keeps its own line.
        AppendCase{"LastRowCutShort", Holding(kHeader + Rows(1) + "2026-12-17T07:00:05.0"),
                   kHeader + Rows(1) + "2026-12-17T07:00:05.0\n"},
        AppendCase{"WindowsLineEnds", Holding(std::string(PeakLog::kHeader) + "\r\nrow\r\n"),
                   std::string(PeakLog::kHeader) + "\r\nrow\r\n"},
        // A log begun before the middle time, SNR and warm-up were logged:
        // its rows keep its columns, the reference's among them.
        AppendCase{"EarlierHeader",
                   Holding(std::string(PeakLog::kEarlierHeader) + "\n" +
                           Rows(1, PeakLogLayout::Earlier)),
                   std::string(PeakLog::kEarlierHeader) + "\n" + Rows(1, PeakLogLayout::Earlier),
                   "", "peaks.csv", PeakLogLayout::Earlier},
        AppendCase{"EarlierHeaderWithTheReferences",
                   Holding(PeakLog::Header(true, PeakLogLayout::Earlier) + "\n"),
                   PeakLog::Header(true, PeakLogLayout::Earlier) + "\n", "", "peaks.csv",
                   PeakLogLayout::Earlier, true},
        AppendCase{"TodaysHeaderWithTheReferences", Holding(PeakLog::Header(true) + "\n"),
                   PeakLog::Header(true) + "\n", "", "peaks.csv", PeakLogLayout::Current, true},
        // The reference's columns are asked for by the run, as ever.
        AppendCase{"EarlierHeaderWithoutTheReferences",
                   Holding(std::string(PeakLog::kEarlierHeader) + "\n"), "",
                   "Cannot add rows to @: its first line is not the peak log's header " +
                       PeakLog::Header(true),
                   "peaks.csv", PeakLogLayout::Current, true},
        // A station's file: its lines first; a file it began is added to
        // whatever its lines say now, the details it began with kept.
        AppendCase{"NewFileOfAStation", nullptr, kStation + kHeader, "", "peaks.csv",
                   PeakLogLayout::Current, false, kStation},
        AppendCase{"EmptyFileOfAStation", Holding(""), kStation + kHeader, "", "peaks.csv",
                   PeakLogLayout::Current, false, kStation},
        AppendCase{"AStationsFileWhoseDetailsChanged",
                   Holding("# code: OLD1\n#\n" + kHeader + Rows(1)),
                   "# code: OLD1\n#\n" + kHeader + Rows(1), "", "peaks.csv",
                   PeakLogLayout::Current, false, kStation},
        AppendCase{"AStationsFileAddedToWithoutStation", Holding(kStation + kHeader),
                   kStation + kHeader},
        AppendCase{"AStationsEarlierFile",
                   Holding(kStation + PeakLog::kEarlierHeader + "\n"),
                   kStation + PeakLog::kEarlierHeader + "\n", "", "peaks.csv",
                   PeakLogLayout::Earlier, false, kStation},
        AppendCase{"CommentsOnly", Holding(kStation), "",
                   "Cannot add rows to @: its first line is not the peak log's header " +
                       std::string(PeakLog::kHeader)},
        AppendCase{"CommentsBeforeAnotherProgramsCsv", Holding("# mine\ndate,value\n"), "",
                   "Cannot add rows to @: its first line is not the peak log's header " +
                       std::string(PeakLog::kHeader)},
        // Never rows under another program's columns.
        AppendCase{"AnotherProgramsCsv", Holding("date,value\n2026-12-17,3\n"), "",
                   "Cannot add rows to @: its first line is not the peak log's header " +
                       std::string(PeakLog::kHeader)},
        AppendCase{"AnOlderHeaderWithFewerColumns", Holding("time,peak_hz,peak_db\nrow\n"), "",
                   "Cannot add rows to @: its first line is not the peak log's header " +
                       std::string(PeakLog::kHeader)},
        AppendCase{"OurHeaderAndMoreOnItsLine", Holding(std::string(PeakLog::kHeader) + ",x\n"),
                   "",
                   "Cannot add rows to @: its first line is not the peak log's header " +
                       std::string(PeakLog::kHeader)},
        AppendCase{"APicture", Holding("\x89PNG\r\n\x1a\n"), "",
                   "Cannot add rows to @: its first line is not the peak log's header " +
                       std::string(PeakLog::kHeader)},
        AppendCase{"AFolder", [](const std::string& path) { fs::create_directory(path); }, "",
                   "Cannot write @: Is a directory"},
        // In a sticky folder the user's own link is followed as anywhere else.
        AppendCase{"OwnLinkInAStickyFolder",
                   [](const std::string& path) {
                     const fs::path shared = fs::path(path).parent_path();
                     fs::create_directory(shared);
                     fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
                     WriteBytes(shared.parent_path() / "kept.csv", kHeader + Rows(1));
                     fs::create_symlink("../kept.csv", path);
                   },
                   kHeader + Rows(1), "", "shared/peaks.csv"},
        // Opening a pipe nobody reads would wait for a reader forever.
        AppendCase{"APipeWithoutReader",
                   [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                   "", "Cannot write @: No such device or address"}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills in the middle of a row: what reached the file of it is cut
// off again, and once there is room the next row is whole.
TEST(PeakLogRowTest, ARowThatCannotBeWrittenWholeIsTakenBackAndTheNextTriedAgain) {
  PlantedFolder folder;
  const std::string path = folder.Path("peaks.csv");
  WriteBytes(path, kHeader + Rows(1));
  PeakLog log;
  std::string error;
  ASSERT_TRUE(log.Append(path, error)) << error;

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = fs::file_size(path) + 50;  // half a row fits
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = log.Row(Entry(1));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(log.Failure(), "Cannot write " + path + ": File too large");
  EXPECT_EQ(ReadBytes(path), kHeader + Rows(1));
  EXPECT_TRUE(log.Row(Entry(1)));
  EXPECT_EQ(ReadBytes(path), kHeader + Rows(2));
  EXPECT_EQ(log.RowsLost(), 1);
  EXPECT_TRUE(log.Close(error)) << error;
}

}  // namespace
