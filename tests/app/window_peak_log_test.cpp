// The window's peak log as a user gets it: the program replays a recording
// with --log, and the file is read back, its times against the wall clock.

#include <gtest/gtest.h>

#include <QDateTime>
#include <string>
#include <vector>

#include "tests/app/peak_csv.h"
#include "tests/app/render_fixture.h"

namespace {

QDateTime UtcAt(const std::string& text) {
  QDateTime time = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
  time.setTimeSpec(Qt::UTC);
  return time;
}

class WindowPeakLogTest : public RenderFixture {
 protected:
  // Runs the window for a second and a half on the recording, adding to the
  // log; returns the wall clock's UTC before and after.
  std::pair<QDateTime, QDateTime> Observe(const std::string& input, const std::string& log,
                                          bool utc) {
    std::vector<std::string> args = {VENNO_PROGRAM, "--input",    input, "--log",
                                     log,           "--duration", "1.5"};
    if (utc) args.push_back("--utc");
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Always an hour ahead of UTC. The sound libraries leak a little at exit.
    const ProgramRun run = RunProgram(
        args, {"TZ=CET-1", "LC_ALL=C", "QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
    const QDateTime after = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(run.status, 0) << run.errors;
    return {before, after};
  }
};

// The window starts at 1600 Hz in mode 0 (3200 Hz wide, bins of 15.625 Hz, a
// column every tick). The tone lies 0.3 bin above display index 110 (1725 Hz).
TEST_F(WindowPeakLogTest, RowsStateTheWindowsSettingsTheToneAndTheTimeInUtc) {
  const Sine sine{1725 + 0.3 * 15.625, 12000};
  const std::string input = Recording("tone.wav", Sines({&sine, 1}, 4));
  const std::string log = Output("peaks.csv");

  const auto [local_from, local_to] = Observe(input, log, false);
  const std::size_t local_rows = PeakCsv(log).Rows();
  const auto [utc_from, utc_to] = Observe(input, log, true);

  const PeakCsv csv(log);
  ASSERT_EQ(csv.Header().size(), 11u);
  ASSERT_GT(local_rows, 0u) << "the first run logged nothing";
  ASSERT_GT(csv.Rows(), local_rows) << "the second run logged nothing";
  for (std::size_t row = 0; row < csv.Rows(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const bool local = row < local_rows;
    const QDateTime time = UtcAt(csv.Cell(row, "time"));
    const QDateTime utc = UtcAt(csv.Cell(row, "utc_time"));
    ASSERT_TRUE(time.isValid() && utc.isValid()) << csv.Cell(row, "time");
    // The middle of what the column analysed came before the column.
    EXPECT_LT(UtcAt(csv.Cell(row, "mid_utc_time")), utc);
    EXPECT_EQ(utc.msecsTo(time), local ? 3'600'000 : 0);
    EXPECT_GE(utc, local ? local_from : utc_from);
    EXPECT_LE(utc, local ? local_to : utc_to);
    EXPECT_EQ(csv.Cell(row, "centre_hz"), "1600.0000");
    EXPECT_EQ(csv.Cell(row, "scan_width_hz"), "3200");
    EXPECT_EQ(csv.Cell(row, "peak_hz"), "1725.00");
  }
  // Once the 64 ms history holds the tone alone: 0.3 bin above its bin, to
  // within a thousandth of a bin.
  for (std::size_t row = 2; row < local_rows; ++row) {
    EXPECT_NEAR(csv.Number(row, "fine_peak_hz"), 1725 + 0.3 * 15.625, 0.001 * 15.625)
        << "row " << row;
  }
}

}  // namespace
