// The control panel: the spin arrows, pause, centre, clear and the entry boxes.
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

// --- Control panel ------------------------------------------------------------

enum class Arrow { Up, Down };

// A run of clicks on one arrow. The spin is named by a pointer to member, because the case table
// is built before any window exists; the test applies it to the running window's controls.
struct Press {
  SpinButton* MainWindow::Controls::*spin;
  Arrow arrow;
  int times;
};

// One row of the click table. The presses are made in order on one window, so a later entry starts
// from the state the earlier one left: the interval cases first narrow the width six times, then
// step the interval.
struct PanelCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters and digits.
  const char* name;
  std::function<void(Receiver&)> prepare;  // after start-up
  std::vector<Press> presses;
  QLabel* MainWindow::Controls::*label;  // null: the centre-frequency box
  const char* shown;
  // The total over all the presses of the case. A limit that refuses a step without a sound
  // therefore shows as 0 here together with an unchanged text.
  int beeps;
};

class PanelTest : public WindowTest, public testing::WithParamInterface<PanelCase> {};

// Clicks the real arrow buttons rather than calling the receiver, then compares the shown text and
// the beep count. Presses beyond a limit are part of the cases, so both the value kept and the
// sound made at the limit are pinned down.
TEST_P(PanelTest, ArrowsStepTheSettingWithinItsLimits) {
  const PanelCase& c = GetParam();
  Start();
  if (c.prepare) c.prepare(window_->receiver());
  for (const Press& press : c.presses) {
    // The member access binds tighter than the pointer-to-member operator, so this picks the spin
    // that press.spin names out of the window's controls.
    SpinButton* spin = ui().*press.spin;
    QToolButton* button = press.arrow == Arrow::Up ? spin->upButton() : spin->downButton();
    for (int i = 0; i < press.times; ++i) QTest::mouseClick(button, Qt::LeftButton);
  }
  // The inner parentheses are needed: without them the arrow would be applied to the pointer to
  // member itself.
  const QString shown = c.label ? (ui().*c.label)->text() : ui().centreFrequencyEdit->text();
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(window_->beeps, c.beeps);
}

// Gain starts at 0 dB and moves by 10: nine clicks reach 90, and of eleven the last two beep. Six
// width steps give an interval of 1.280 s, which is 40 units of 0.032 s. Ten doublings make 40960
// units, 1310.72 s or 21.85 min; five halvings go 40, 20, 10, 5, 2, 1. The frequency step is 320
// Hz and the limit is tested on the value before the step, so 10 goes to -310 and 3990 to 4310,
// and further clicks do nothing, silently.
INSTANTIATE_TEST_SUITE_P(
    Clicks, PanelTest,
    testing::Values(PanelCase{"GainUpToNinety",
                              nullptr,
                              {{&MainWindow::Controls::gainSpin, Arrow::Up, 9}},
                              &MainWindow::Controls::gainLabel,
                              "Display Gain 90 dB",
                              0},
                    PanelCase{"GainBeyondNinetyBeeps",
                              nullptr,
                              {{&MainWindow::Controls::gainSpin, Arrow::Up, 11}},
                              &MainWindow::Controls::gainLabel,
                              "Display Gain 90 dB",
                              2},
                    PanelCase{"GainBelowMinusSixtyBeeps",
                              nullptr,
                              {{&MainWindow::Controls::gainSpin, Arrow::Down, 7}},
                              &MainWindow::Controls::gainLabel,
                              "Display Gain -60 dB",
                              1},
                    PanelCase{"WidthDownToTheNarrowest",
                              nullptr,
                              {{&MainWindow::Controls::scanWidthSpin, Arrow::Down, 12}},
                              &MainWindow::Controls::scanWidthLabel,
                              "Scan Width 2.5 Hz",
                              0},
                    PanelCase{"WidthBackToTheWidestSilently",
                              nullptr,
                              {{&MainWindow::Controls::scanWidthSpin, Arrow::Down, 11},
                               {&MainWindow::Controls::scanWidthSpin, Arrow::Up, 12}},
                              &MainWindow::Controls::scanWidthLabel,
                              "Scan Width 3200 Hz",
                              0},
                    PanelCase{"WidthSetsItsInterval",
                              nullptr,
                              {{&MainWindow::Controls::scanWidthSpin, Arrow::Down, 6}},
                              &MainWindow::Controls::intervalLabel,
                              "Sample Interval 1.280 secs",
                              0},
                    PanelCase{"IntervalDoublesTo40960",
                              nullptr,
                              {{&MainWindow::Controls::scanWidthSpin, Arrow::Down, 6},
                               {&MainWindow::Controls::intervalSpin, Arrow::Up, 10}},
                              &MainWindow::Controls::intervalLabel,
                              "Sample Interval 21.85 mins",
                              0},
                    PanelCase{"IntervalBeyond40960Beeps",
                              nullptr,
                              {{&MainWindow::Controls::scanWidthSpin, Arrow::Down, 6},
                               {&MainWindow::Controls::intervalSpin, Arrow::Up, 11}},
                              &MainWindow::Controls::intervalLabel,
                              "Sample Interval 21.85 mins",
                              1},
                    PanelCase{"IntervalHalvesDownToOne",
                              nullptr,
                              {{&MainWindow::Controls::scanWidthSpin, Arrow::Down, 6},
                               {&MainWindow::Controls::intervalSpin, Arrow::Down, 5}},
                              &MainWindow::Controls::intervalLabel,
                              "Sample Interval 0.032 secs",
                              0},
                    PanelCase{"IntervalBelowOneBeeps",
                              nullptr,
                              {{&MainWindow::Controls::scanWidthSpin, Arrow::Down, 6},
                               {&MainWindow::Controls::intervalSpin, Arrow::Down, 6}},
                              &MainWindow::Controls::intervalLabel,
                              "Sample Interval 0.032 secs",
                              1},
                    PanelCase{"FreqStepsATenthOfTheWidth",
                              nullptr,
                              {{&MainWindow::Controls::centreFrequencySpin, Arrow::Up, 1}},
                              nullptr,
                              "1920.00",
                              0},
                    PanelCase{"FreqTestsBeforeStepping",
                              [](Receiver& rx) { rx.SetCentreFreq(10); },
                              {{&MainWindow::Controls::centreFrequencySpin, Arrow::Down, 1}},
                              nullptr,
                              "-310.00",
                              0},
                    PanelCase{"FreqBelowZeroIsRefusedSilently",
                              [](Receiver& rx) { rx.SetCentreFreq(10); },
                              {{&MainWindow::Controls::centreFrequencySpin, Arrow::Down, 3}},
                              nullptr,
                              "-310.00",
                              0},
                    PanelCase{"FreqMayPass4000Once",
                              [](Receiver& rx) { rx.SetCentreFreq(3990); },
                              {{&MainWindow::Controls::centreFrequencySpin, Arrow::Up, 3}},
                              nullptr,
                              "4310.00",
                              0}),
    [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

// Pausing is checked in both the button's text and the receiver, and is undone again before the
// centring part starts.
TEST_F(WindowTest, PauseTogglesAndCentreTunesToThePeak) {
  Start();
  QTest::mouseClick(ui().pauseButton, Qt::LeftButton);
  EXPECT_EQ(ui().pauseButton->text(), "PAUSED");
  EXPECT_TRUE(window_->receiver().Paused());
  QTest::mouseClick(ui().pauseButton, Qt::LeftButton);
  EXPECT_EQ(ui().pauseButton->text(), "Pause");

  // The last spectrum peaks one bin above the centre: 1600 + 4000 / 256.
  SpectrumState& spectrum = ReceiverTestAccess::Spectrum(window_->receiver());
  // A flat floor far below the planted level leaves a single peak to find.
  spectrum.Levels.FillLevels(-999);
  spectrum.Levels.SetLevel(kCentreIndex + 1, 2);
  // The levels were written straight into the receiver's state, so the spectrum is drawn by hand
  // before the button is pressed.
  window_->spectrum().DrawSpectrum();
  QTest::mouseClick(ui().centrePeakButton, Qt::LeftButton);
  // 1615.625 has an exact binary form, so an exact comparison is sound. The box below rounds to
  // two decimals, while the receiver keeps the full value.
  EXPECT_EQ(window_->receiver().CentreFreq(), 1615.625L);
  EXPECT_EQ(ui().centreFrequencyEdit->text(), "1615.63");
}

// A black pixel and a column position of 40 are planted first, so that clearing has both a picture
// and a position to reset.
TEST_F(WindowTest, ClearEmptiesTheDopplergram) {
  Start();
  window_->dopplergram().Picture().SetPixel(3, 3, kBlack);
  window_->dopplergram().SetColumnX(40);
  QTest::mouseClick(ui().clearButton, Qt::LeftButton);
  EXPECT_EQ(window_->dopplergram().Picture().GetPixel(3, 3), kWhite);
  EXPECT_EQ(window_->dopplergram().ColumnX(), 0);
}

// --- Centre-frequency entry -------------------------------------------------------

struct EntryCase {
  const char* name;
  // The locale's decimal separator. It affects how the box shows a frequency, not how typed text
  // is read.
  const char* separator;
  const char* typed;
  bool accepted;
  const char* shown;  // the box after Enter
  // Compared for exact equality, so the typed 3999.99 must be read as the very value of the
  // literal 3999.99L.
  Extended centre;
};

class EntryTest : public WindowTest, public testing::WithParamInterface<EntryCase> {};

// Replaces the box's text key by key, checks that it is marked red while merely typed, then
// presses Enter and checks the text, the receiver, the beep and the colour.
TEST_P(EntryTest, EnterTakesAPlainDecimalBetweenZeroAnd4000) {
  const EntryCase& c = GetParam();
  // Set before the start, so that the window comes up with this case's separator.
  locale_.separator = c.separator;
  Start();
  // A line edit emits returnPressed when it handles Enter itself, so a count of zero at the end
  // shows that the key was taken before it got there.
  QSignalSpy entered(ui().centreFrequencyEdit, &QLineEdit::returnPressed);
  ui().centreFrequencyEdit->setFocus();
  ui().centreFrequencyEdit->selectAll();
  // Empties the box. In the case with nothing to type, this key alone has to turn the entry red.
  QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_Backspace);
  QTest::keyClicks(ui().centreFrequencyEdit, c.typed);
  // Letters and blanks do arrive in the box: the text is judged at Enter, not while it is typed.
  EXPECT_EQ(ui().centreFrequencyEdit->text(), c.typed);
  EXPECT_EQ(window_->centreFrequencyColour(), QColor(Qt::red));

  QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_Return);
  // An accepted entry is rewritten with two decimals, 1234.5 as 1234.50. A refused one gives way
  // to the frequency still in force.
  EXPECT_EQ(ui().centreFrequencyEdit->text(), c.shown);
  EXPECT_EQ(window_->receiver().CentreFreq(), c.centre);
  EXPECT_EQ(window_->beeps, c.accepted ? 0 : 1);
  // Refused text stays marked as not in force.
  EXPECT_EQ(window_->centreFrequencyColour(), c.accepted ? QColor(Qt::black) : QColor(Qt::red));
  EXPECT_EQ(entered.count(), 0) << "Enter reached the edit box";
}

// Both limits are exclusive: 0 and 4000 are refused, 3999.99 is taken. A trailing letter or blank
// spoils the whole entry instead of being cut off. Under a comma locale the box's own text,
// 1600,00, is refused when typed back, while 1600.5 is taken and shown as 1600,50.
INSTANTIATE_TEST_SUITE_P(
    Keys, EntryTest,
    testing::Values(EntryCase{"Decimal", ".", "1234.5", true, "1234.50", 1234.5L},
                    EntryCase{"JustUnder4000", ".", "3999.99", true, "3999.99", 3999.99L},
                    EntryCase{"Letters", ".", "abc", false, "1600.00", 1600},
                    EntryCase{"TrailingLetter", ".", "1234.5x", false, "1600.00", 1600},
                    EntryCase{"Blank", ".", "1234.5 ", false, "1600.00", 1600},
                    EntryCase{"Zero", ".", "0", false, "1600.00", 1600},
                    EntryCase{"Negative", ".", "-5", false, "1600.00", 1600},
                    EntryCase{"Exactly4000", ".", "4000", false, "1600.00", 1600},
                    EntryCase{"Empty", ".", "", false, "1600.00", 1600},
                    EntryCase{"CommaLocaleTextAsShown", ",", "1600,00", false, "1600,00", 1600},
                    EntryCase{"CommaLocaleTypedWithAPoint", ",", "1600.5", true, "1600,50",
                              1600.5L}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// The red mark follows changes to the text, not key presses: moving the cursor or pressing Shift
// leaves it black.
TEST_F(WindowTest, KeysThatTypeNothingLeaveTheEntryColourAlone) {
  Start();
  QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_Left);
  QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_Shift);
  EXPECT_EQ(window_->centreFrequencyColour(), QColor(Qt::black));
  // Backspace types no character either, but it edits the text, so it counts.
  QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_Backspace);
  EXPECT_EQ(window_->centreFrequencyColour(), QColor(Qt::red));
}

// The limit is on the title's drawn width, and it blocks further characters without cutting what
// is already there.
TEST_F(WindowTest, TitleStopsTakingCharactersWhenWiderThanTheLimit) {
  Start();
  const QString wide(200, QLatin1Char('W'));
  // Setting the text directly goes round the key handling, which puts an over-wide title in place
  // whole.
  ui().titleEdit->setText(wide);
  QTest::keyClicks(ui().titleEdit, "ab");
  EXPECT_EQ(ui().titleEdit->text(), wide);
  // One beep for each refused character.
  EXPECT_EQ(window_->beeps, 2);
  // Deleting must still work on an over-wide title, or the user could never shorten it; one W goes
  // and 199 remain.
  QTest::keyClick(ui().titleEdit, Qt::Key_Backspace);
  EXPECT_EQ(ui().titleEdit->text(), wide.left(199));
}

}  // namespace
