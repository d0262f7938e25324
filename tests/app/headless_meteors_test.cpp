// --meteors on --headless, with the program run as a station runs it: a
// recording replayed on its own time line (--start) to its end, the event
// log added to, the monthly counts file and its chart, the counts rewritten
// as the UTC hour turns, the station from vennoscope.conf, and the runs
// refused before they start.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/meteor_event.h"
#include "display/peak_log.h"
#include "tests/analysis/test_recording.h"
#include "tests/app/peak_csv.h"
#include "tests/app/process_gone.h"
#include "tests/app/render_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

// Seconds of the day of "YYYY-MM-DDTHH:MM:SS.mmm".
double SecondOfDay(const std::string& time) {
  return std::stoi(time.substr(11, 2)) * 3600 + std::stoi(time.substr(14, 2)) * 60 +
         std::stod(time.substr(17));
}

constexpr const char* kStart = "2026-12-18T00:59:55";
// kStart's second of the day, less a day: the recording's second 5 is 01:00:00.
constexpr double kStartSecond = 59 * 60 + 55;

// Each test runs its own copy of the program, whose vennoscope.conf lies
// beside it (as the settings of an installed program lie in its user's
// folder), so that no test reads another's.
class HeadlessMeteors : public RenderFixture {
 protected:
  void SetUp() override {
    fs::copy_file(VENNO_PROGRAM, Output("vennoscope"));
    std::ofstream(Output("station.txt")) << "code=TEST1\nobserver=A. Tester\n";
  }

  std::string Plan(const std::string& name, const RecordingPlan& plan) {
    const std::string path = Output(name);
    EXPECT_TRUE(WriteWav(path, MakeRecording(plan)));
    return path;
  }

  std::vector<std::string> Args(const std::string& input, const std::vector<std::string>& options) {
    std::vector<std::string> args = {Output("vennoscope"), "--headless", "--input", input,
                                     "--mode",             "2",          "--centre", "1000",
                                     "--utc",              "--start",    kStart,     "--meteors"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }

  ProgramRun Headless(const std::string& input, const std::vector<std::string>& options) {
    return RunProgram(Args(input, options), kEnvironment);
  }

  const std::vector<std::string> kEnvironment = {"LC_ALL=C", "TZ=UTC",
                                                 "ASAN_OPTIONS=detect_leaks=0"};
};

// 12 seconds from 00:59:55: echoes before and after the hour turns, and a
// click between them.
RecordingPlan Night() {
  RecordingPlan plan;
  plan.seconds = 12;
  plan.echoes = {{2.0, 0.5, 20, 1000, -5}, {7.0, 0.4, 15, 990, 0}, {9.5, 1.0, 20, 1010, -10}};
  plan.clicks = {{4.5, 0.01, 30}};
  return plan;
}

TEST_F(HeadlessMeteors, EchoesAreAddedToTheLogAndTheCountsFileIsWrittenAtTheEnd) {
  const std::string input = Plan("night.wav", Night());
  // An earlier run's log, its last row cut short by a crash: it stays as it
  // was, ended with a newline, and the new rows follow.
  const std::string earlier = std::string(kMeteorLogHeader) +
                              "\n2026-12-17T23:10:00.000,2026-12-17T23:10:00.500,0.500,"
                              "2026-12-17T23:10:00.100,1000.0000,20.00,15.00,5.00,meteor\n2026-12";
  std::ofstream(Output("events.csv"), std::ios::binary) << earlier;

  const ProgramRun run = Headless(input, {"--meteor-log", Output("events.csv"), "--station-file",
                                          Output("station.txt")});
  ASSERT_EQ(run.status, 0) << run.errors;

  const std::string log = Bytes(Output("events.csv"));
  ASSERT_TRUE(log.starts_with(earlier + "\n")) << log;
  std::ofstream(Output("new-events.csv"), std::ios::binary)
      << kMeteorLogHeader << "\n" << log.substr(earlier.size() + 1);
  const PeakCsv events(Output("new-events.csv"));
  std::vector<double> meteor_starts;
  for (std::size_t row = 0; row < events.Rows(); ++row) {
    if (events.Cell(row, "kind") == "meteor")
      meteor_starts.push_back(SecondOfDay(events.Cell(row, "start_utc")) - kStartSecond);
  }
  const std::vector<EchoPlan>& echoes = Night().echoes;
  ASSERT_EQ(meteor_starts.size(), echoes.size()) << log;
  for (std::size_t i = 0; i < echoes.size(); ++i)
    EXPECT_NEAR(meteor_starts[i], echoes[i].start_s, 0.15) << i;

  // No hour was observed whole: the month shows none of them.
  const std::vector<std::string> counts = Lines(Bytes(Output("TEST1_122026rmob.TXT")));
  ASSERT_GE(counts.size(), 33u);
  EXPECT_TRUE(counts[0].starts_with("dec| 00h| 01h|")) << counts[0];
  std::string unobserved_day = " 18|";
  for (int hour = 0; hour < 24; ++hour) unobserved_day += " ???|";
  EXPECT_EQ(counts[18], unobserved_day);
  EXPECT_EQ(counts[32], "[Observer]A. Tester");
  EXPECT_FALSE(QImage(QString::fromStdString(Output("TEST1_122026.png"))).isNull());

  // Two of the echoes started in hour 01, the hour of the last status line.
  const std::vector<std::string> said = Lines(run.errors);
  ASSERT_FALSE(said.empty());
  EXPECT_TRUE(said.back().ends_with(", echoes this hour 2")) << run.errors;
}

TEST_F(HeadlessMeteors, TheCountsAreRewrittenAndHandedToOnSaveAsTheHourTurns) {
  // Four minutes from 00:59:55; the run is ended by a signal long before.
  RecordingPlan plan;
  plan.seconds = 240;
  plan.echoes = {{2.0, 0.5, 20, 1000, -5}};
  const std::string input = Plan("long.wav", plan);
  const std::string script = Output("on-save.sh");
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" >>" << Output("handed.txt") << "\n";
  fs::permissions(script, fs::perms::owner_all);

  const StartedProgram started =
      StartProgram(Args(input, {"--meteor-counts", Output(""), "--station-file",
                                Output("station.txt"), "--on-save", script}),
                   kEnvironment);
  ASSERT_NE(started.pid, 0);
  // The recording plays in real time: the hour turns 5 s in, the run would
  // end after 240 s, so the first hand-over comes while it runs.
  AwaitFileWhileRunning(Output("handed.txt"), started.pid);
  const bool running = !ProcessGone(started.pid);
  ::kill(started.pid, SIGTERM);
  const ProgramRun run = WaitProgram(started);
  ASSERT_TRUE(running) << "the run ended before the hour's counts were handed on: " << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;

  // At the turn of the hour, and once more at the end: the chart, then the
  // counts file, as a plot and its picture are handed on.
  const std::string pair =
      Output("TEST1_122026.png") + " " + Output("TEST1_122026rmob.TXT");
  EXPECT_EQ(Lines(Bytes(Output("handed.txt"))), std::vector<std::string>({pair, pair}));
  EXPECT_TRUE(Bytes(Output("TEST1_122026rmob.TXT")).starts_with("dec| 00h|"));
}

TEST_F(HeadlessMeteors, TheStationComesFromVennoscopeConfUnlessAStationFileIsGiven) {
  RecordingPlan plan;
  plan.seconds = 2;
  const std::string input = Plan("short.wav", plan);
  const std::string conf =
      "# the station\nstation_code=CONF1\nstation_latitude=200\nmeteor_threshold=12\n";
  std::ofstream(Output("vennoscope.conf")) << conf;
  fs::create_directory(Output("counts"));

  ProgramRun run = Headless(input, {"--meteor-counts", Output("counts")});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::exists(Output("counts/CONF1_122026rmob.TXT")));
  EXPECT_NE(run.errors.find("vennoscope: " + Output("vennoscope.conf") +
                            ", line 3: station_latitude "),
            std::string::npos)
      << run.errors;
  // A headless run never writes what is kept.
  EXPECT_EQ(Bytes(Output("vennoscope.conf")), conf);

  run = Headless(input, {"--meteor-counts", Output("counts"), "--station-file",
                         Output("station.txt")});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::exists(Output("counts/TEST1_122026rmob.TXT")));
}

// The station of vennoscope.conf heads both logs of a headless run; a later
// run whose details changed adds to the same files past the lines they began
// with.
TEST_F(HeadlessMeteors, BothLogsBeginWithTheStationsLinesAndAreAddedToWhenTheyChange) {
  RecordingPlan plan;
  plan.seconds = 6;
  const std::string input = Plan("short.wav", plan);
  std::ofstream(Output("vennoscope.conf"))
      << "station_code=CONF1\nstation_locator=JN97ma\nstation_remarks=first\n";
  const std::vector<std::string> logs = {"--log", Output("peaks.csv"), "--meteor-log",
                                         Output("events.csv")};
  ProgramRun run = Headless(input, logs);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string station = "# code: CONF1\n# locator: JN97ma\n# remarks: first\n";
  const std::string peaks = Bytes(Output("peaks.csv"));
  EXPECT_TRUE(peaks.starts_with(station + PeakLog::kHeader + "\n")) << peaks;
  EXPECT_EQ(Bytes(Output("events.csv")), station + std::string(kMeteorLogHeader) + "\n");
  const std::size_t rows = PeakCsv(Output("peaks.csv")).Rows();
  ASSERT_GT(rows, 0u);

  std::ofstream(Output("vennoscope.conf")) << "station_code=CONF1\nstation_remarks=second\n";
  run = Headless(input, logs);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string again = Bytes(Output("peaks.csv"));
  EXPECT_TRUE(again.starts_with(peaks)) << again;
  EXPECT_EQ(PeakCsv(Output("peaks.csv")).Rows(), 2 * rows);
  EXPECT_EQ(Bytes(Output("events.csv")), station + std::string(kMeteorLogHeader) + "\n");
}

struct Refusal {
  const char* name;
  std::vector<std::string> options;  // "%" stands for the test's folder
  std::string message;               // the same
};

TEST_F(HeadlessMeteors, RunsThatCannotKeepTheirCountsAreRefusedBeforeTheyStart) {
  const std::string foreign = "time,peak_hz\n1,2\n";
  std::ofstream(Output("foreign.csv")) << foreign;
  std::ofstream(Output("bracket.txt")) << "code=TEST1\n# the city\ncity=Test [ville]\n";
  std::ofstream(Output("control.txt")) << "code=TEST1\nobserver=A.\x1b[2J Tester\n";
  const Refusal refusals[] = {
      {"NowhereToKeepTheCounts",
       {},
       "--meteors on --headless needs --meteor-log FILE or --meteor-counts DIR (or both): its "
       "counts would go nowhere"},
      {"AMissingCountsFolder",
       {"--meteor-counts", "%/missing", "--station-file", "%/station.txt"},
       "--meteor-counts %/missing is not a folder"},
      {"NoStationCodeToNameTheFile",
       {"--meteor-counts", "%"},
       "--meteor-counts: no station code to name the monthly counts file: give "
       "station_code=... in vennoscope.conf or --station-file FILE with code=..."},
      {"AMissingStationFile",
       {"--meteor-counts", "%", "--station-file", "%/no-station.txt"},
       "--station-file %/no-station.txt is not a file that can be read"},
      {"ABracketInAStationValue",
       {"--meteor-counts", "%", "--station-file", "%/bracket.txt"},
       "--station-file %/bracket.txt line 3: station_city: control characters and [ ] are not "
       "allowed in a value"},
      {"AControlCharacterInAStationValue",
       {"--meteor-counts", "%", "--station-file", "%/control.txt"},
       "--station-file %/control.txt line 2: station_observer: control characters and [ ] are "
       "not allowed in a value"},
      {"AnotherProgramsLog",
       {"--meteor-log", "%/foreign.csv"},
       "--meteor-log: Cannot add rows to %/foreign.csv: its first line is not the meteor event "
       "log's header " + std::string(kMeteorLogHeader)},
  };
  const auto placed = [this](std::string text) {
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
      text.replace(at, 1, Output("").substr(0, Output("").size() - 1));
    return text;
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    std::vector<std::string> options;
    for (const std::string& option : refusal.options) options.push_back(placed(option));
    // Refused before the recording is even opened.
    const ProgramRun run = Headless(Output("no-such.wav"), options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "vennoscope: " + placed(refusal.message) + "\n");
  }
  EXPECT_EQ(Bytes(Output("foreign.csv")), foreign);
  EXPECT_FALSE(fs::exists(Output("missing")));
}

}  // namespace
