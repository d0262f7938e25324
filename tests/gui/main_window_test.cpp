// The window: start-up and shut-down, and where its controls and menu stand.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QToolButton>
#include <csignal>
#include <fstream>

#include "app/application.h"
#include "display/qt_locale_texts.h"
#include "gui/needle_gauge.h"
#include "gui/picture_widget.h"
#include "gui/spin_button.h"
#include "tests/dsp/receiver_test_access.h"
#include "tests/gui/window_test_fixture.h"

namespace {

// --- Start-up and shut-down -------------------------------------------------

struct StartCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::optional<std::string> file;  // absent when none
  Extended rate;
  std::int32_t device;
  QStringList reports;  // the unhandled-error reports, in order
  // The texts of the boxes with any other caption, in order.
  QStringList error_boxes;
  bool capture_open;
  std::string written;  // the settings file after shut-down
};

// WindowTest is the fixture already, so only the parameter interface is added; TestWithParam would
// bring in a second testing::Test base.
class StartTest : public WindowTest, public testing::WithParamInterface<StartCase> {};

// Runs a whole session for each file: start, look at the receiver, boxes and labels, stop, then
// compare the settings file byte by byte.
TEST_P(StartTest, ReadsTheSettingsSetsUpTheReceiverAndWritesTheSettingsBack) {
  const StartCase& c = GetParam();
  Start(c.file);

  EXPECT_EQ(window_->receiver().SampleRate(), c.rate);
  EXPECT_EQ(window_->receiver().DeviceIndex(), c.device);
  QStringList reports, errors;
  // Sorts the boxes by caption: the program's name marks an unhandled error, and any other caption
  // counts as an error box.
  for (const ShownBox& box : boxes_.boxes)
    (box.caption == "Vennoscope" ? reports : errors).append(box.text);
  EXPECT_EQ(reports, c.reports);
  EXPECT_EQ(errors, c.error_boxes);
  EXPECT_EQ(window_->capture().IsOpen(), c.capture_open);
  // A card that did not open shows in the status bar, not as "No input lost".
  EXPECT_EQ(Text(ui().samplesLostStatus),
            c.capture_open ? "No input lost"
                           : "No input: the sound card could not be opened; see Setup");

  // Whatever the file held, the steps after reading it have run.
  EXPECT_EQ(ui().centreFrequencyEdit->text(), "1600.00");
  // The same texts hold for every row, so neither a calibrated rate such as 8012.5 nor a failed
  // reading may change what the labels say at the start.
  EXPECT_EQ(Text(ui().scanWidthLabel), "Scan Width 3200 Hz");
  EXPECT_EQ(Text(ui().gainLabel), "Display Gain 0 dB");
  EXPECT_EQ(Text(ui().intervalLabel), "Sample Interval 0.032 secs");
  EXPECT_EQ(ui().pauseButton->text(), "Pause");
  EXPECT_EQ(window_->receiver().FilterLength(), 31);
  // The time of day as a fraction of a day: the test clock stands at 07:00:00, which is 7/24. The
  // division is done in long double, so the comparison is exact.
  EXPECT_EQ(window_->dopplergram().LastColumnTime(), 7.0L / 24);
  // Index 204 is the last of the picture's 205 columns, so the trace has been laid out over the
  // full width.
  EXPECT_EQ(window_->spectrum().PrevTrace()[204].x, 204);

  Stop();
  // The device must be gone from the backend once the window has stopped.
  EXPECT_EQ(backend_.device, nullptr);
  EXPECT_EQ(SettingsBytes(), c.written);
}

// The form in which the file is always expected back: the rate with a leading blank and a
// four-digit exponent, then the device index, each line ended by CR LF. "7999.5" therefore returns
// as " 7.99950000000000E+0003".
const std::string kDefaultFile = " 8.00000000000000E+0003\r\n0\r\n";

// A bad value costs only itself. "abc" gives one report and leaves the rate at 8000, while a
// missing second line is reported as an empty integer and the rate before it still counts. Devices
// -1 and 3 are whole numbers, so they are taken and written back although the capture does not
// open; the first ends in an unhandled-error report, the second in an error box.
INSTANTIATE_TEST_SUITE_P(
    Files, StartTest,
    testing::Values(StartCase{"Absent", std::nullopt, 8000, 0, {}, {}, true, kDefaultFile},
                    StartCase{"Calibrated",
                              " 8.01250000000000E+0003\r\n0\r\n",
                              8012.5L,
                              0,
                              {},
                              {},
                              true,
                              " 8.01250000000000E+0003\r\n0\r\n"},
                    StartCase{"RateThatDoesNotConvert",
                              "abc\r\n0\r\n",
                              8000,
                              0,
                              {"'abc' is not a valid floating point value."},
                              {},
                              true,
                              kDefaultFile},
                    StartCase{"OneLine",
                              "7999.5\r\n",
                              7999.5L,
                              0,
                              {"'' is not a valid integer value."},
                              {},
                              true,
                              " 7.99950000000000E+0003\r\n0\r\n"},
                    StartCase{"NegativeDevice",
                              " 8.00000000000000E+0003\r\n-1\r\n",
                              8000,
                              -1,
                              {WithCaptureHints("Range check error.")},
                              {},
                              false,
                              " 8.00000000000000E+0003\r\n-1\r\n"},
                    StartCase{"RateZeroIsRefusedAndTheCaptureOpens",
                              " 0.00000000000000E+0000\r\n0\r\n",
                              8000,
                              0,
                              {"' 0.00000000000000E+0000' is not a sample rate from 4000 to 16000 "
                               "Hz; 8000 Hz stays in force."},
                              {},
                              true,
                              kDefaultFile},
                    StartCase{"DeviceTheListDoesNotHave",
                              "8000\r\n3\r\n",
                              8000,
                              3,
                              {},
                              {WithCaptureHints("SOUNDCARD: Invalid device")},
                              false,
                              " 8.00000000000000E+0003\r\n3\r\n"}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, StartsOnTheCaptureWithTheReadOutsGreyedAndTheDesignedCaption) {
  Start();
  // One open only: start-up must not open the card a second time after reading the settings.
  EXPECT_EQ(backend_.opens, 1);
  EXPECT_EQ(backend_.opened_format.samplesPerSecond, 8000u);
  EXPECT_EQ(window_->windowTitle(), "Vennoscope");
  EXPECT_FALSE(ui().cursorLevelLabel->isEnabled());
  EXPECT_FALSE(ui().cursorFrequencyLabel->isEnabled());
  EXPECT_EQ(ui().levelGauge->value(), 0);
  EXPECT_EQ(window_->spectrum().Picture().GetPixel(0, 0), kWhite);
  // Row 205 is the first one below the dopplergram's 205 rows of levels, which are numbered 0 to
  // 204.
  EXPECT_EQ(window_->dopplergram().Picture().GetPixel(10, 205), kBlack);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(WindowTest, TheDemoAndRecordedInputsLeaveTheSettingsFileAlone) {
  // Both values differ from the defaults expected below, so a reading of the file would show.
  std::ofstream(settings_path_, std::ios::binary) << "7999\r\n5\r\n";
  MakeWindow(clock_);
  // Has to come before startUp, which is where the settings are read. Without a file, nothing is
  // read at the start or written at the end.
  window_->setSettingsFile(std::nullopt);
  window_->startUp();
  EXPECT_EQ(window_->receiver().SampleRate(), 8000);
  EXPECT_EQ(window_->receiver().DeviceIndex(), 0);
  // Changes the rate so that a write at shut-down could not happen to leave the same bytes.
  window_->receiver().SetSampleRate(8012.5L);
  Stop();
  EXPECT_EQ(SettingsBytes(), "7999\r\n5\r\n");
}

TEST_F(WindowTest, SamplesFromTheCaptureDriveTheDisplays) {
  Start();
  // The device is used directly below, so the test cannot go on without it.
  ASSERT_NE(backend_.device, nullptr);
  std::vector<std::int16_t> loud(1024, 30000);
  backend_.device->filler.Write(loud.data(), loud.size());
  // Hands the filled samples to the receiver by a direct call, so the test does not depend on the
  // event loop. Title, gauge and peak label must all have followed when it returns.
  window_->capture().DeliverBuffers(window_->receiver());
  EXPECT_TRUE(window_->windowTitle().startsWith("Vennoscope   17/12/2026 07:00:00"));
  // The gauge shows the sample value itself, not a scaled one, and at 30000 its background is red.
  EXPECT_EQ(ui().levelGauge->value(), 30000);
  EXPECT_EQ(ui().levelGauge->backColour(), QColor(255, 0, 0));
  EXPECT_FALSE(ui().peakLevelLabel->text().isEmpty());
}

TEST(QtLocaleTextsTest, TheLongTimeLeavesOutTheTimeZone) {
  // The zone goes together with the blank that sets it off, whether it stands at the end or, as in
  // "tttt HH:mm:ss", at the front. Quoted words stay, and a format without a zone comes back
  // unchanged.
  const std::pair<const char*, const char*> formats[] = {
      {"HH:mm:ss t", "HH:mm:ss"},    {"h:mm:ss AP t", "h:mm:ss AP"},
      {"tttt HH:mm:ss", "HH:mm:ss"}, {"HH 'h' mm 'min' ss 's' t", "HH 'h' mm 'min' ss 's'"},
      {"HH:mm:ss", "HH:mm:ss"},
  };
  for (const auto& [format, expected] : formats) EXPECT_EQ(WithoutTimeZone(format), expected);

  // Names the locale outright, so that the result does not hang on the settings of the machine
  // running the test.
  const QtLocaleTexts german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(german.DecimalSeparator(), ",");
  LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 17;
  t.hour = 7;
  t.minute = 5;
  t.second = 9;
  // Single digits are padded: 7, 5 and 9 give 07:05:09.
  EXPECT_EQ(german.LongTime(t), "07:05:09");
  EXPECT_EQ(german.ShortDate(t), "17.12.26");
}

// --- Layout -------------------------------------------------------------------

struct Placement {
  // The widget's object name, by which it is looked up.
  const char* name;
  // Relative to the parent widget, so a label inside peakBox counts from the corner of that box
  // and not of the window.
  QRect geometry;
  // Null when the text is not compared here; an empty string does demand an empty text.
  const char* text;
  const char* hint;
};

TEST_F(WindowTest, ControlsStandWhereTheLayoutPutsThem) {
  Start();
  const Placement placements[] = {
      {"centreFrequencyCaption", {72, 17, 136, 16}, "Centre Frequency Hz", ""},
      {"centreFrequencyEdit", {217, 13, 73, 24}, "1600.00", "ENTER key updates frequency"},
      {"centreFrequencySpin", {290, 13, 20, 25}, nullptr, "+/- ScanWidth/10"},
      {"scanWidthLabel", {110, 49, 171, 16}, nullptr, ""},
      {"scanWidthSpin", {290, 45, 20, 25}, nullptr, ""},
      {"gainLabel", {125, 81, 156, 16}, nullptr, ""},
      {"gainSpin", {290, 77, 20, 25}, nullptr, ""},
      {"intervalLabel", {72, 114, 209, 16}, nullptr, ""},
      {"intervalSpin", {290, 109, 20, 25}, nullptr, ""},
      {"levelGauge", {40, 61, 80, 40}, nullptr, ""},
      {"contrastCheck",
       {8, 144, 78, 17},
       "Contrast",
       "Draw the dopplergram's greys over the levels chosen here"},
      {"contrastBlackSpin", {88, 142, 66, 22}, nullptr, "The level drawn black"},
      {"contrastRangeSpin", {156, 142, 66, 22}, nullptr, "The levels from white to black"},
      {"contrastAutoButton",
       {226, 141, 50, 24},
       "Auto",
       "White at the noise floor and black at the strongest levels of the columns shown"},
      {"spectrumPicture", {335, 0, 205, 166}, nullptr, "Click to Set CentreFreq"},
      {"freezeCheck", {540, 67, 71, 17}, "Freeze", ""},
      {"peakBox", {642, 0, 82, 97}, nullptr, ""},
      {"peakLevelLabel", {2, 20, 76, 16}, nullptr, "Peak signal level"},
      {"peakFrequencyLabel", {2, 40, 76, 16}, nullptr, "Peak signal freq"},
      {"centrePeakButton", {16, 65, 52, 24}, "Centre", "Move peak to centre"},
      {"cursorBox", {643, 98, 81, 67}, nullptr, ""},
      {"cursorLevelLabel", {3, 20, 76, 16}, nullptr, ""},
      {"cursorFrequencyLabel", {2, 40, 76, 16}, nullptr, ""},
      {"clearButton", {1, 182, 76, 30}, "Clear", "Erase Dopplergram"},
      {"pauseButton", {77, 182, 73, 30}, "Pause", "Pause/resume Dopplergram"},
      {"titleCaption", {166, 190, 69, 16}, "Comments", ""},
      {"titleEdit", {248, 188, 538, 21}, "", "Enter dopplergram title for File Save"},
      {"dopplergramPicture", {0, 217, 792, 237}, nullptr, ""},
      // The scales: under the spectrum with room for its edge labels and
      // unit, its levels left of it, beside the dopplergram's rows, and the
      // time strip under its columns.
      {"spectrumScale", {311, 166, 271, 20}, nullptr, ""},
      {"levelScale", {311, 0, 24, 166}, nullptr, ""},
      {"dopplergramScale", {792, 217, 58, 237}, nullptr, ""},
      {"timeStrip", {0, 454, 850, 20}, nullptr, ""},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    // Searches the whole tree below the window, so it also finds the labels within the group
    // boxes.
    const auto* widget = window_->findChild<QWidget*>(p.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), p.geometry);
    EXPECT_EQ(widget->toolTip(), p.hint);
    // Position and hint have been checked by now; only the text is left out.
    if (p.text == nullptr) continue;
    QString text;
    // At most one of the three casts succeeds. QAbstractButton covers the check boxes as well as
    // the push buttons.
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) text = edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    EXPECT_EQ(text, p.text);
  }
  // The width is the dopplergram's 792 plus the 58 of its scale. The time strip starts at 217 +
  // 237 = 454, right under the picture, and ends at 474, which leaves 6 rows free.
  EXPECT_EQ(window_->centralWidget()->size(), QSize(850, 480));
  EXPECT_EQ(window_->centralWidget()->palette().color(QPalette::Window), QColor(192, 208, 192));
  EXPECT_EQ(ui().peakBox->title(), "Peak bin");
  EXPECT_EQ(ui().cursorBox->title(), "Cursor");
  // The same limit as in the settings file, where a title longer than 255 characters makes its
  // line skipped. Change both together, or a title typed here would not come back.
  EXPECT_EQ(ui().titleEdit->maxLength(), 255);
  // A click on Pause leaves the keyboard focus where it was, for instance in the title field.
  EXPECT_EQ(ui().pauseButton->focusPolicy(), Qt::NoFocus);
  // The pictures are as large as the views draw them.
  EXPECT_EQ(ui().spectrumPicture->size(), QSize(205, 166));
  // The view is 792 wide, while the picture behind it is saved and copied at 794.
  EXPECT_EQ(ui().dopplergramPicture->size(), QSize(DopplergramView::kViewWidth, 237));
}

TEST_F(WindowTest, MenuHasItsCommandsInOrder) {
  Start();
  QStringList top;
  // The "&" marks the access key and is part of the action's text, so a changed key fails here
  // too.
  for (QAction* action : window_->menuBar()->actions()) top.append(action->text());
  EXPECT_EQ(top, QStringList({"&File", "&Edit", "&View", "&Setup", "&Help", "&About"}));
  // Must be given an action that has a menu, since the menu is used without a check. Only the
  // first three entries of the bar are looked into below.
  const auto items = [](QAction* menu) {
    QStringList texts;
    for (QAction* action : menu->menu()->actions()) texts.append(action->text());
    return texts;
  };
  EXPECT_EQ(items(window_->menuBar()->actions()[0]),
            QStringList({"Save &Spectrum", "Save &Dopplergram", "&Export Dopplergram Plot...",
                         "&Auto-save Dopplergram", "&Log Peaks...", "&Quit"}));
  // Unattended observation is off until asked for.
  EXPECT_TRUE(ui().autoSaveAction->isCheckable());
  EXPECT_FALSE(ui().autoSaveAction->isChecked());
  EXPECT_TRUE(ui().logPeaksAction->isCheckable());
  EXPECT_FALSE(ui().logPeaksAction->isChecked());
  EXPECT_EQ(items(window_->menuBar()->actions()[1]),
            QStringList({"&Undo Retune", "Copy &Spectrum", "Copy &Dopplergram"}));
  EXPECT_EQ(items(window_->menuBar()->actions()[2]),
            QStringList({"&Doppler Window", "Double &Size", "Plot &Colours"}));
}

}  // namespace
