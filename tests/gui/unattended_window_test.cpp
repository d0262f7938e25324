#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <sstream>
#include <utility>

#include "app/application.h"
#include "display/capture_clock.h"
#include "display/peak_log.h"
#include "display/system_clock.h"
#include "dsp/setters.h"
#include "tests/gui/window_test_fixture.h"

namespace {

namespace fs = std::filesystem;

// What the window writes to standard error while it exists.
class ErrorOutput {
 public:
  ErrorOutput() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~ErrorOutput() { std::cerr.rdbuf(previous_); }
  ErrorOutput(const ErrorOutput&) = delete;
  ErrorOutput& operator=(const ErrorOutput&) = delete;

  int Lines() const {
    const std::string text = Text();
    return int(std::count(text.begin(), text.end(), '\n'));
  }
  std::string Text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* previous_;
};

std::vector<std::string> TextLines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

class UnattendedTest : public WindowTest {
 protected:
  // One tick a second from 07:00:00 on; at the interval of start-up each
  // tick draws a column.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      const int second = ticks_++;
      clock_.now.hour = 7 + second / 3600;
      clock_.now.minute = second / 60 % 60;
      clock_.now.second = second % 60;
      window_->tick().OnTick();
    }
  }

  // A folder of its own for the pictures, so that the settings file is not among them.
  QString PictureFolder() {
    const QString folder = folder_.path() + "/pictures";
    QDir().mkpath(folder);
    return folder;
  }

  static QStringList Pictures(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }

  int ticks_ = 0;
};

// --- Auto-save ------------------------------------------------------------------

TEST_F(UnattendedTest, AutoSaveWritesAPictureEvery792ColumnsAndThePartOneAtTheEnd) {
  Start();
  ui().titleEdit->setText("Meteor watch");
  window_->autosave_folder = PictureFolder();
  ui().autoSaveAction->trigger();
  EXPECT_TRUE(ui().autoSaveAction->isChecked());

  Ticks(400);
  window_->clearDopplergram();  // the view loses columns, the series does not
  Ticks(391);
  EXPECT_TRUE(Pictures(window_->autosave_folder).isEmpty());
  Ticks(1);
  // The picture's annotation states the span its columns cover.
  const std::string annotation =
      "17/12/2026 07:00:00 to 07:13:11  Centre 1600.00 Hz  Width 3200 Hz  Meteor watch";
  ASSERT_EQ(Pictures(window_->autosave_folder), QStringList({"20261217-070000.bmp"}));

  Ticks(100);
  const QString folder = window_->autosave_folder;
  Stop();
  ASSERT_EQ(Pictures(folder), QStringList({"20261217-070000.bmp", "20261217-071312.bmp"}));
  EXPECT_TRUE(boxes_.boxes.empty());

  IndexedBitmap expected = IndexedBitmap::DopplergramPicture();
  expected.SetBrushColor(kWhite);
  expected.FillRect(0, 0, expected.Width(), expected.Height());
  expected.TextOut(3, 220, annotation);
  const QImage first(folder + "/20261217-070000.bmp");
  ASSERT_EQ(first.size(), QSize(794, 237));
  for (int y = 220; y < 236; ++y)
    for (int x = 0; x < 793; ++x)
      ASSERT_EQ(qGray(first.pixel(x, y)), int(expected.GetPixel(x, y) & 0xFF))
          << "annotation differs at " << x << "," << y;

  // The last picture holds the 100 columns from 07:13:12: the minute mark of
  // 07:14:00 at x 48, nothing where no column was drawn.
  const QImage last(folder + "/20261217-071312.bmp");
  EXPECT_EQ(qGray(last.pixel(48, 208)), 0);
  EXPECT_EQ(qGray(last.pixel(108, 208)), 255);
}

TEST_F(UnattendedTest, TheMenuItemAsksForAFolderAndUncheckingWritesWhatIsPending) {
  Start();
  window_->autosave_folder.clear();  // cancelled
  ui().autoSaveAction->trigger();
  EXPECT_FALSE(ui().autoSaveAction->isChecked());

  window_->autosave_folder = folder_.path() + "/missing";
  ui().autoSaveAction->trigger();
  EXPECT_FALSE(ui().autoSaveAction->isChecked());
  ASSERT_EQ(boxes_.Texts(), QStringList({window_->autosave_folder + " is not a folder."}));
  EXPECT_EQ(boxes_.boxes[0].caption, "Error");

  window_->autosave_folder = PictureFolder();
  ui().autoSaveAction->trigger();
  ASSERT_TRUE(ui().autoSaveAction->isChecked());
  Ticks(10);
  ui().autoSaveAction->trigger();
  EXPECT_FALSE(ui().autoSaveAction->isChecked());
  EXPECT_EQ(Pictures(window_->autosave_folder), QStringList({"20261217-070000.bmp"}));

  Ticks(800);
  const QString folder = window_->autosave_folder;
  Stop();
  EXPECT_EQ(Pictures(folder), QStringList({"20261217-070000.bmp"}));
  EXPECT_EQ(boxes_.boxes.size(), 1u);
}

TEST_F(UnattendedTest, AFailedPictureIsToldOnceWhileTheRunGoesOn) {
  Start();
  window_->autosave_folder = PictureFolder();
  ui().autoSaveAction->trigger();
  ASSERT_TRUE(QDir(window_->autosave_folder).removeRecursively());

  ErrorOutput errors;
  Ticks(792 * 3);
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Error");
  EXPECT_TRUE(boxes_.boxes[0].text.startsWith("Cannot write " + window_->autosave_folder +
                                              "/20261217-070000.bmp"))
      << boxes_.boxes[0].text.toStdString();
  EXPECT_EQ(errors.Lines(), 1) << errors.Text();
  EXPECT_TRUE(ui().autoSaveAction->isChecked());
  EXPECT_EQ(window_->dopplergram().ColumnX(), DopplergramView::kViewWidth);

  // Once pictures are written again, a new failure is news again.
  QDir().mkpath(window_->autosave_folder);
  Ticks(792);
  EXPECT_EQ(Pictures(window_->autosave_folder).size(), 1);
  ASSERT_TRUE(QDir(window_->autosave_folder).removeRecursively());
  Ticks(792);
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(errors.Lines(), 2);
}

// --- Peak log -------------------------------------------------------------------

TEST_F(UnattendedTest, TheLogGetsOneRowPerColumnAndIsAddedToAcrossRuns) {
  const std::string log = Path("peaks.csv");
  Start();
  window_->log_name = QString::fromStdString(log);
  ui().logPeaksAction->trigger();
  ASSERT_TRUE(ui().logPeaksAction->isChecked());
  window_->lengthenInterval();  // a column every second tick
  Ticks(10);
  Stop();
  EXPECT_EQ(Lines(log).size(), 1u + 5u);

  // The next run, from the command line, with the clock an hour ahead of UTC.
  StartOptions options;
  options.log_file = log;
  std::unique_ptr<PeakLog> opened;
  std::string error;
  ASSERT_TRUE(PrepareUnattendedRun(options, opened, error)) << error;
  Start();
  window_->setPeakLog(std::move(opened));
  EXPECT_TRUE(ui().logPeaksAction->isChecked());
  clock_.now.utc_offset_seconds = 3600;
  Ticks(3);
  Stop();

  const std::vector<std::string> lines = Lines(log);
  ASSERT_EQ(lines.size(), 1u + 5u + 3u);
  EXPECT_EQ(lines[0], PeakLog::kHeader);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(PeakLog::kHeader)), 1);
  // Columns at the second, fourth ... tick of the first run, every tick of the second.
  EXPECT_EQ(lines[1].substr(0, 24), "2026-12-17T07:00:01.000,");
  EXPECT_EQ(lines[5].substr(0, 24), "2026-12-17T07:00:09.000,");
  EXPECT_EQ(lines[6].substr(0, 24), "2026-12-17T07:00:10.000,");
  EXPECT_NE(lines[6].find(",2026-12-17T06:00:10.000,"), std::string::npos) << lines[6];
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(UnattendedTest, ALogInAMissingFolderIsToldOnceAndTheRunGoesOn) {
  Start();
  window_->log_name = folder_.path() + "/missing/peaks.csv";
  ui().logPeaksAction->trigger();
  Ticks(20);
  QCoreApplication::processEvents();
  EXPECT_FALSE(ui().logPeaksAction->isChecked());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].text.startsWith("Cannot write " + window_->log_name))
      << boxes_.boxes[0].text.toStdString();
  EXPECT_EQ(window_->dopplergram().ColumnX(), 20);
}

// A disk that fills: the rows it cannot take are lost, told once, and the
// log goes on as soon as there is room again; its rows are always whole.
TEST_F(UnattendedTest, ALogRowTheDiskRefusesIsToldOnceAndLaterRowsAreWrittenAgain) {
  const std::string log = Path("peaks.csv");
  Start();
  window_->log_name = QString::fromStdString(log);
  ui().logPeaksAction->trigger();
  Ticks(5);

  ErrorOutput errors;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit full = saved;
  full.rlim_cur = std::filesystem::file_size(log) + 50;  // half a row
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  Ticks(10);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text.toStdString(),
            "Cannot write " + log +
                ": File too large. Rows are lost until the log can be written again.");
  EXPECT_EQ(errors.Lines(), 1) << errors.Text();
  EXPECT_TRUE(ui().logPeaksAction->isChecked());

  Ticks(5);
  const std::vector<std::string> lines = Lines(log);
  ASSERT_EQ(lines.size(), 1u + 5u + 5u);
  EXPECT_EQ(lines[5].substr(0, 24), "2026-12-17T07:00:04.000,");
  EXPECT_EQ(lines[6].substr(0, 24), "2026-12-17T07:00:15.000,");
  for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), ','), 10);
  Stop();
  // Told once while it lasted; closing does not tell it again.
  EXPECT_EQ(errors.Lines(), 1) << errors.Text();
}

// --autosave with --plots: the plot of each picture beside it, and a change
// of width ends the picture at once.
TEST_F(UnattendedTest, AutoSaveWithPlotsPutsThePlotBesideEachPicture) {
  Start();
  const QString folder = PictureFolder();
  window_->startAutoSave(folder.toStdString(), true, true);
  Ticks(10);
  window_->narrowScan();
  Ticks(5);
  EXPECT_EQ(Pictures(folder), QStringList({"20261217-070000-plot.png", "20261217-070000.png"}));
  Stop();
  // The narrower width's interval is two ticks: its first column came at 07:00:11.
  EXPECT_EQ(Pictures(folder), QStringList({"20261217-070000-plot.png", "20261217-070000.png",
                                           "20261217-070011-plot.png", "20261217-070011.png"}));
  EXPECT_FALSE(QImage(folder + "/20261217-070011-plot.png").isNull());
}

// Nobody is there to press OK: what would wait in a box is told on standard
// error, and the run goes on.
TEST_F(UnattendedTest, AnUnattendedRunTellsOnStandardErrorAndShowsNoBox) {
  const ErrorOutput errors;
  backend_.refusal = "Device unavailable";
  unattended_ = true;
  Start("abc\r\n0\r\n");
  window_->startAutoSave(PictureFolder().toStdString(), false);
  ASSERT_TRUE(QDir(PictureFolder()).removeRecursively());
  Ticks(792);
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes_.boxes.empty());
  const std::vector<std::string> lines = TextLines(errors.Text());
  ASSERT_EQ(lines.size(), 3u) << errors.Text();
  // Named with its file: a station's journal does not say which file it read.
  EXPECT_TRUE(lines[0].starts_with("vennoscope: ") &&
              lines[0].ends_with("/VENNOS.INI: 'abc' is not a valid floating point value."))
      << lines[0];
  EXPECT_EQ(lines[1], "vennoscope: SOUNDCARD: Device unavailable");
  EXPECT_TRUE(lines[2].starts_with("vennoscope: Cannot write ")) << lines[2];
}

// The capture delivers its buffers when it can, several at once on a busy
// desktop: the rows still follow the samples, one tick (32 ms) apart.
TEST_F(UnattendedTest, LogRowsFollowTheSamplesOneTickApartHoweverBuffersArrive) {
  constexpr std::int64_t kSeven = 1797490800000;  // 2026-12-17T07:00:00Z
  std::int64_t wall = kSeven;
  std::ostringstream drift;
  CaptureClock capture(SystemClock::Zone::Utc, drift, [&] { return wall; });
  MakeWindow(capture);
  window_->setSettingsFile(settings_path_);
  window_->setCaptureClock(&capture);
  window_->startUp();
  const std::string log = Path("peaks.csv");
  window_->log_name = QString::fromStdString(log);
  ui().logPeaksAction->trigger();
  ASSERT_NE(backend_.device, nullptr);

  // Five buffers of 64 ms at a time, delivered at uneven moments.
  const std::vector<std::int16_t> buffers(5 * 512, 1000);
  for (int burst = 0; burst < 40; ++burst) {
    wall = kSeven + 320 * (burst + 1) + 45 * (burst % 3);
    backend_.device->filler.Write(buffers.data(), buffers.size());
    window_->capture().DeliverBuffers(window_->receiver());
  }
  Stop();

  const std::vector<std::string> lines = Lines(log);
  ASSERT_EQ(lines.size(), 1u + 40 * 5 * 2);
  const auto milliseconds = [](const std::string& row) {
    return ((std::stoi(row.substr(11, 2)) * 60 + std::stoi(row.substr(14, 2))) * 60 +
            std::stoi(row.substr(17, 2))) *
               1000 +
           std::stoi(row.substr(20, 3));
  };
  for (std::size_t i = 2; i < lines.size(); ++i)
    ASSERT_EQ(milliseconds(lines[i]) - milliseconds(lines[i - 1]), 32) << lines[i];
  EXPECT_EQ(drift.str(), "");
}

// --- Command line ---------------------------------------------------------------

struct PrepareCase {
  const char* name;
  const char* autosave;  // relative to the test's folder; "" for none
  const char* log;       // the same
  const char* error;     // the start of the message, with the folder as "@"; "" when it works
};

class PrepareTest : public UnattendedTest, public testing::WithParamInterface<PrepareCase> {};

TEST_P(PrepareTest, TheAutoSaveFolderAndTheLogAreCheckedBeforeTheWindowOpens) {
  const PrepareCase& c = GetParam();
  const std::string base = folder_.path().toStdString();
  fs::create_directory(base + "/pictures");
  std::ofstream(base + "/old.csv", std::ios::binary) << PeakLog::kHeader << "\nrow\n";
  std::ofstream(base + "/plain-file", std::ios::binary) << "x";

  StartOptions options;
  if (*c.autosave) options.autosave_dir = base + "/" + c.autosave;
  if (*c.log) options.log_file = base + "/" + c.log;
  std::unique_ptr<PeakLog> log;
  std::string error;
  const bool ready = PrepareUnattendedRun(options, log, error);

  std::string expected = c.error;
  if (const std::size_t at = expected.find('@'); at != std::string::npos)
    expected.replace(at, 1, base);
  if (expected.empty()) {
    EXPECT_TRUE(ready) << error;
    EXPECT_EQ(log != nullptr, *c.log != '\0');
  } else {
    EXPECT_FALSE(ready);
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    EXPECT_EQ(log, nullptr);
  }
  log.reset();
  // An old log keeps its rows whatever happened.
  EXPECT_EQ(Lines(base + "/old.csv"), std::vector<std::string>({PeakLog::kHeader, "row"}));
}

INSTANTIATE_TEST_SUITE_P(
    Options, PrepareTest,
    testing::Values(
        PrepareCase{"Neither", "", "", ""}, PrepareCase{"BothFine", "pictures", "old.csv", ""},
        PrepareCase{"NewLog", "", "new.csv", ""},
        PrepareCase{"MissingFolder", "missing", "old.csv", "--autosave @/missing is not a folder"},
        PrepareCase{"FileForFolder", "plain-file", "", "--autosave @/plain-file is not a folder"},
        PrepareCase{"LogInAMissingFolder", "pictures", "missing/peaks.csv",
                    "--log: Cannot write @/missing/peaks.csv: "}),
    [](const testing::TestParamInfo<PrepareCase>& info) { return std::string(info.param.name); });

// --- Clock, pictures, duration ------------------------------------------------------

// The process's time zone for the time of a test.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (previous_)
      ::setenv("TZ", previous_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> previous_;
};

QDateTime AsUtc(const LocalTime& t) {
  return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, t.millisecond),
                   Qt::UTC);
}

TEST(SystemClockTest, UtcGivesUtcFieldsAndLocalTimeCarriesItsOffset) {
  const TimeZone india("IST-5:30");  // 5 h 30 min ahead of UTC, without the zone database
  const QDateTime before = QDateTime::currentDateTimeUtc();
  const LocalTime utc = SystemClock(SystemClock::Zone::Utc).Now();
  const LocalTime local = SystemClock().Now();
  const QDateTime after = QDateTime::currentDateTimeUtc();

  EXPECT_EQ(utc.utc_offset_seconds, 0);
  EXPECT_LE(before, AsUtc(utc));
  EXPECT_LE(AsUtc(utc), after);
  EXPECT_EQ(local.utc_offset_seconds, 5 * 3600 + 30 * 60);
  EXPECT_LE(before, AsUtc(ToUtc(local)));
  EXPECT_LE(AsUtc(ToUtc(local)), after);
  EXPECT_NE(local.hour * 60 + local.minute, utc.hour * 60 + utc.minute);
}

TEST_F(UnattendedTest, SaveWritesAPngWithTheBitmapsPixelsWhenTheNameEndsInPng) {
  Start();
  Ticks(30);
  window_->dopplergram().Picture().SetPixel(100, 50, Grey(37));
  // Save Spectrum erases its annotation strip, grid and all, after writing:
  // the trace is drawn again so that both files start from the same picture.
  const auto redraw_spectrum = [&] { window_->spectrum().DrawSpectrum(); };
  const auto nothing = [] {};
  const std::pair<QAction*, std::function<void()>> saves[] = {
      {ui().saveSpectrumAction, redraw_spectrum}, {ui().saveDopplergramAction, nothing}};
  for (const auto& [save, same_picture] : saves) {
    const QString png = folder_.path() + "/" + save->text() + ".PNG";
    const QString bmp = folder_.path() + "/" + save->text() + ".bmp";
    same_picture();
    window_->save_name = png;
    save->trigger();
    same_picture();
    window_->save_name = bmp;
    save->trigger();

    QImageReader reader(png);
    EXPECT_EQ(reader.format(), "png") << png.toStdString();
    const QImage from_png = reader.read().convertToFormat(QImage::Format_RGB32);
    const QImage from_bmp = QImage(bmp).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(from_bmp.isNull());
    EXPECT_TRUE(from_png == from_bmp) << save->text().toStdString();
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(UnattendedTest, DurationQuitsAndShutDownKeepsEverything) {
  Start();
  window_->startAutoSave(PictureFolder().toStdString(), true);
  EXPECT_TRUE(ui().autoSaveAction->isChecked());
  window_->log_name = QString::fromStdString(Path("peaks.csv"));
  ui().logPeaksAction->trigger();
  Ticks(5);

  window_->endAfter(std::chrono::milliseconds(20));
  // Only a safety net should the end never come.
  QTimer never;
  never.setSingleShot(true);
  QObject::connect(&never, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  never.start(10000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  Stop();

  EXPECT_EQ(SettingsBytes(), " 8.00000000000000E+0003\r\n0\r\n");
  EXPECT_EQ(Pictures(folder_.path() + "/pictures"), QStringList({"20261217-070000.png"}));
  EXPECT_EQ(Lines(Path("peaks.csv")).size(), 1u + 5u);
}

TEST_F(UnattendedTest, DurationEndsTheRunAlsoWhileAFailureBoxWaitsForItsOk) {
  Start();
  window_->autosave_folder = PictureFolder();
  ui().autoSaveAction->trigger();
  ASSERT_TRUE(QDir(window_->autosave_folder).removeRecursively());
  const ErrorOutput errors;
  Ticks(792);
  // Nobody is there to press OK: the box is shown for real.
  window_->setMessageBoxHook({});
  window_->endAfter(std::chrono::milliseconds(100));
  bool box_open = false;
  QTimer::singleShot(50, [&] {
    box_open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
  });
  QTimer never;
  never.setSingleShot(true);
  QObject::connect(&never, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  never.start(10000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(box_open);
  EXPECT_EQ(errors.Lines(), 1);
}

TEST_F(UnattendedTest, ADurationBeyondWhatOneTimerHoldsIsNotCutShort) {
  Start();
  // 2^32 ms and 10: as a timer's int it would be 10 ms.
  window_->endAfter(std::chrono::milliseconds((std::int64_t{1} << 32) + 10));
  QTimer::singleShot(200, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QCoreApplication::exec(), 7);
}

}  // namespace
