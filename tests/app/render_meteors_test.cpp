// --meteors on a render, with the program run as a script runs it: the
// event log, the monthly counts file and its chart, the same for any number
// of threads, and the files it must not overwrite unseen.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/hourly_counts.h"
#include "analysis/rmob_file.h"
#include "tests/analysis/test_recording.h"
#include "tests/app/peak_csv.h"
#include "tests/app/render_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines StationFile's details give each CSV, in the keys' order.
const std::string kStationLines =
    "# code: TEST1\n# observer: A. Tester\n# city: Testville\n# latitude: 51.5\n"
    "# longitude: -0.1\n";

class RenderMeteors : public RenderFixture {
 protected:
  std::string Plan(const std::string& name, const RecordingPlan& plan) {
    const std::string path = Output(name);
    EXPECT_TRUE(WriteWav(path, MakeRecording(plan)));
    return path;
  }
  std::string StationFile() {
    const std::string path = Output("station.txt");
    std::ofstream(path) << "# the test station\ncode=TEST1\nobserver=A. Tester\ncity=Testville\n"
                           "latitude=51.5\nlongitude=-0.1\n";
    return path;
  }
};

TEST_F(RenderMeteors, EchoesAreLoggedAndCountedInTheHoursTheRecordingCovered) {
  // From 00:59 to 02:01 UTC: hour 01 is observed whole, 00 and 02 in part.
  RecordingPlan plan;
  plan.seconds = 62 * 60;
  for (double at : {100.0, 400.0, 900.0, 1500.0, 2300.0, 3000.0})
    plan.echoes.push_back({at, 0.5, 20, 1000, -5});
  plan.echoes.push_back({30, 0.5, 20, 1000, 0});           // in hour 00
  plan.clicks.push_back({1200, 0.01, 30});                 // lightning
  plan.carriers.push_back({2000, 180, 980, 0.2, 15, 5});  // an aircraft
  const std::string input = Plan("night.wav", plan);
  // A file of ours for the month, from an earlier night: its hours stay.
  MonthTable earlier;
  earlier.year = 2026;
  earlier.month = 12;
  earlier.days = 31;
  earlier.hours[16][5] = 7;
  StationSettings station;
  station.code = "TEST1";
  std::ofstream(Output("TEST1_122026rmob.TXT"), std::ios::binary) << RmobText(earlier, station);

  const ProgramRun run =
      Render(input, "n", {"--mode", "2", "--centre", "1000", "--utc", "--start",
                          "2026-12-18T00:59:00", "--meteors", "--station-file", StationFile()});
  ASSERT_EQ(run.status, 0) << run.errors;

  const PeakCsv events(Output("n-meteors.csv"));
  ASSERT_TRUE(Bytes(Output("n-meteors.csv")).starts_with(kStationLines + kMeteorLogHeader.data()));
  int meteors_in_01 = 0;
  int meteors = 0;
  int long_ones = 0;
  for (std::size_t row = 0; row < events.Rows(); ++row) {
    const std::string& kind = events.Cell(row, "kind");
    meteors += kind == "meteor";
    long_ones += kind == "long";
    meteors_in_01 += kind == "meteor" && events.Cell(row, "start_utc").starts_with("2026-12-18T01:");
  }
  EXPECT_EQ(meteors_in_01, 6);
  EXPECT_EQ(meteors, 7);
  EXPECT_EQ(long_ones, 1);

  const std::optional<MonthTable> table =
      ReadRmobText(Bytes(Output("TEST1_122026rmob.TXT")), 2026, 12);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->hours[17][1], meteors_in_01);
  EXPECT_EQ(table->hours[17][0], MonthTable::kNotObserved);
  EXPECT_EQ(table->hours[17][2], MonthTable::kNotObserved);
  EXPECT_EQ(table->hours[16][5], 7);
  EXPECT_EQ(table->Total(), 7 + meteors_in_01);
  EXPECT_FALSE(QImage(QString::fromStdString(Output("TEST1_122026.png"))).isNull());
}

struct JobsCase {
  const char* name;
  const char* mode;
  int least_events;  // so that the sameness means something
};

class RenderMeteorsJobs : public RenderMeteors, public testing::WithParamInterface<JobsCase> {};

TEST_P(RenderMeteorsJobs, EveryNumberOfThreadsFindsTheSameEvents) {
  RecordingPlan plan;
  plan.seconds = 150;
  // Long enough for the 2.56 s spectra of the 80 Hz width to hold them.
  for (double at : {5.0, 31.3, 60.0, 97.7, 120.0, 146.0})
    plan.echoes.push_back({at, 2, 20, 1000, 3});
  plan.clicks.push_back({75, 0.01, 30});
  const std::string input = Plan("jobs.wav", plan);
  std::string first;
  std::string first_peaks;
  for (const char* jobs : {"1", "2", "3", "8"}) {
    SCOPED_TRACE(jobs);
    const std::string prefix = std::string("j") + jobs;
    const ProgramRun run = Render(input, prefix, {"--mode", GetParam().mode, "--centre", "1000",
                                                  "--meteors", "--jobs", jobs, "--utc"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string events = Bytes(Output(prefix + "-meteors.csv"));
    const std::string peaks = Bytes(Output(prefix + "-peaks.csv"));
    if (first.empty()) {
      first = events;
      first_peaks = peaks;
      EXPECT_GT(std::count(events.begin(), events.end(), '\n'), GetParam().least_events) << events;
    }
    EXPECT_EQ(events, first);
    EXPECT_TRUE(peaks == first_peaks);
  }
}

// The narrow widths run only the front of the chain in the segments, and the
// spectra on this thread.
const JobsCase kJobsCases[] = {{"Widest", "0", 4}, {"Width800Hz", "2", 4}, {"Width80Hz", "6", 2}};
INSTANTIATE_TEST_SUITE_P(Modes, RenderMeteorsJobs, testing::ValuesIn(kJobsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderMeteors, ANightOverTheEndOfAMonthFilesBothMonthsAndKeepsAForeignFileAside) {
  RecordingPlan plan;
  plan.seconds = 120;
  const std::string input = Plan("newyear.wav", plan);
  std::ofstream(Output("TEST1_122026rmob.TXT")) << "my own notes\n";
  const ProgramRun run =
      Render(input, "y", {"--utc", "--start", "2026-12-31T23:59:00", "--meteors",
                          "--station-file", StationFile()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("kept as"), std::string::npos) << run.errors;
  EXPECT_EQ(Bytes(Output("TEST1_122026rmob.TXT.bad")), "my own notes\n");
  EXPECT_TRUE(ReadRmobText(Bytes(Output("TEST1_122026rmob.TXT")), 2026, 12));
  const std::optional<MonthTable> january =
      ReadRmobText(Bytes(Output("TEST1_012027rmob.TXT")), 2027, 1);
  ASSERT_TRUE(january);
  EXPECT_EQ(january->hours[0][0], MonthTable::kNotObserved);
  EXPECT_TRUE(fs::exists(Output("TEST1_012027.png")));
}

TEST_F(RenderMeteors, AMissingCountsFolderIsRefusedBeforeAnythingIsWritten) {
  RecordingPlan plan;
  plan.seconds = 5;
  const std::string input = Plan("short.wav", plan);
  const ProgramRun run = Render(input, "m", {"--meteors", "--station-file", StationFile(),
                                             "--meteor-counts", Output("nowhere")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("--meteor-counts"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(Output("m-peaks.csv")));
  EXPECT_FALSE(fs::exists(Output("m-meteors.csv")));
}

TEST_F(RenderMeteors, WithoutAStationCodeTheLogIsWrittenAndTheMissingFileTold) {
  RecordingPlan plan;
  plan.seconds = 5;
  const std::string input = Plan("short.wav", plan);
  const ProgramRun run = Render(input, "s", {"--meteors"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("no station code"), std::string::npos) << run.errors;
  EXPECT_EQ(Bytes(Output("s-meteors.csv")), std::string(kMeteorLogHeader) + "\n");
}

// A station's details head both CSVs of a render and its code ends the
// picture's annotation; nothing else of the outputs changes.
TEST_F(RenderMeteors, AStationsDetailsHeadItsCsvFilesAndItsCodeIsInTheAnnotation) {
  RecordingPlan plan;
  plan.seconds = 20;
  plan.echoes = {{5, 0.5, 20, 1000, -5}};
  const std::string input = Plan("short.wav", plan);
  const std::vector<std::string> options = {"--mode", "2", "--centre", "1000", "--utc",
                                            "--meteors", "--title", "Night"};
  ProgramRun run = Render(input, "plain", options);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> with_station = options;
  with_station.insert(with_station.end(), {"--station-file", StationFile()});
  run = Render(input, "station", with_station);
  ASSERT_EQ(run.status, 0) << run.errors;

  for (const char* csv : {"-peaks.csv", "-meteors.csv"}) {
    EXPECT_EQ(Bytes(Output(std::string("station") + csv)),
              kStationLines + Bytes(Output(std::string("plain") + csv)))
        << csv;
  }
  const QImage plain(QString::fromStdString(Output("plain-dopplergram.bmp")));
  const QImage station(QString::fromStdString(Output("station-dopplergram.bmp")));
  ASSERT_FALSE(plain.isNull());
  ASSERT_EQ(plain.size(), station.size());
  // The annotation's band, below the time strip, is the only one that differs.
  constexpr int kAnnotationTop = 220;
  bool annotation_differs = false;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      if (plain.pixel(x, y) == station.pixel(x, y)) continue;
      ASSERT_GE(y, kAnnotationTop) << "at " << x << "," << y;
      annotation_differs = true;
    }
  }
  EXPECT_TRUE(annotation_differs);
}

// A script reads a station's CSV as it reads any other: pandas with
// comment='#' where it is installed, else the csv module past the # lines.
TEST_F(RenderMeteors, AStationsCsvReadsInPythonAsTheSameRowsUnderTheSameHeader) {
  const char* python3 = "/usr/bin/python3";
  if (!fs::exists(python3)) GTEST_SKIP() << "no python3";
  RecordingPlan plan;
  plan.seconds = 20;
  plan.echoes = {{5, 0.5, 20, 1000, -5}};
  const std::string input = Plan("short.wav", plan);
  const std::vector<std::string> options = {"--mode", "2", "--centre", "1000", "--meteors"};
  ASSERT_EQ(Render(input, "plain", options).status, 0);
  std::vector<std::string> with_station = options;
  with_station.insert(with_station.end(), {"--station-file", StationFile()});
  ASSERT_EQ(Render(input, "station", with_station).status, 0);

  // Every cell as text, so that the comparison is of what was read, not of
  // how numbers print.
  const char* script = R"(import csv, sys
def plain(path):
    with open(path, newline='') as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]
def commented(path):
    try:
        import pandas
    except ImportError:
        with open(path, newline='') as f:
            rows = list(csv.reader(line for line in f if not line.startswith('#')))
        return rows[0], rows[1:]
    frame = pandas.read_csv(path, comment='#', dtype=str, keep_default_na=False)
    return list(frame.columns), frame.values.tolist()
for kind in ('peaks', 'meteors'):
    expected = plain(sys.argv[1] + '-' + kind + '.csv')
    got = commented(sys.argv[2] + '-' + kind + '.csv')
    if got != expected or not expected[1]:
        sys.exit(kind + ': read differently or empty')
)";
  const ProgramRun python =
      RunProgram({python3, "-c", script, Output("plain"), Output("station")});
  EXPECT_EQ(python.status, 0) << python.errors;
}

}  // namespace
