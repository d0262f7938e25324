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

std::string Text(const QLabel* label) {
  return label->text().toStdString();
}

// --- Start-up and shut-down -------------------------------------------------

struct StartCase {
  const char* name;
  std::optional<std::string> file;  // absent when none
  Extended rate;
  std::int32_t device;
  QStringList reports;  // the unhandled-error reports, in order
  QStringList error_boxes;
  bool capture_open;
  std::string written;  // the settings file after shut-down
};

class StartTest : public WindowTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, ReadsTheSettingsSetsUpTheReceiverAndWritesTheSettingsBack) {
  const StartCase& c = GetParam();
  Start(c.file);

  EXPECT_EQ(form_->Radio().SampleRate(), c.rate);
  EXPECT_EQ(form_->Radio().DeviceIndex(), c.device);
  QStringList reports, errors;
  for (const ShownBox& box : boxes_.boxes)
    (box.caption == "Vennoscope" ? reports : errors).append(box.text);
  EXPECT_EQ(reports, c.reports);
  EXPECT_EQ(errors, c.error_boxes);
  EXPECT_EQ(WaveIn != 0, c.capture_open);

  // Whatever the file held, the steps after reading it have run.
  EXPECT_EQ(form_->CfreqEdit->text(), "1600.00");
  EXPECT_EQ(Text(form_->Label3), "Scan Width 3200 Hz");
  EXPECT_EQ(Text(form_->Label4), "Display Gain 0 dB");
  EXPECT_EQ(Text(form_->Label1), "Sample Interval 0.032 secs");
  EXPECT_EQ(form_->PauseBtn->text(), "Pause");
  EXPECT_EQ(form_->Radio().FilterLength(), 31);
  EXPECT_EQ(form_->Dopplergram().LastColumnTime(), 7.0L / 24);
  EXPECT_EQ(form_->Spectrum().PrevTrace()[204].x, 204);

  Stop();
  EXPECT_EQ(WaveIn, 0u);
  EXPECT_EQ(SettingsBytes(), c.written);
}

const std::string kDefaultFile = " 8.00000000000000E+0003\r\n0\r\n";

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
                              {"Range check error."},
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
                              {"SOUNDCARD: Invalid device"},
                              false,
                              " 8.00000000000000E+0003\r\n3\r\n"}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, StartsOnTheCaptureWithTheReadOutsGreyedAndTheDesignedCaption) {
  Start();
  EXPECT_EQ(backend_.opens, 1);
  EXPECT_EQ(backend_.opened_format.samplesPerSecond, 8000u);
  EXPECT_EQ(form_->windowTitle(), "Vennoscope");
  EXPECT_FALSE(form_->Label7->isEnabled());
  EXPECT_FALSE(form_->Label8->isEnabled());
  EXPECT_EQ(form_->Gauge1->Value(), 0);
  EXPECT_EQ(form_->Spectrum().Picture().GetPixel(0, 0), kWhite);
  EXPECT_EQ(form_->Dopplergram().Picture().GetPixel(10, 205), kBlack);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(WindowTest, TheDemoAndRecordedInputsLeaveTheSettingsFileAlone) {
  std::ofstream(settings_path_, std::ios::binary) << "7999\r\n5\r\n";
  form_ = std::make_unique<TestForm>(clock_, locale_);
  form_->SetSettingsFile(std::nullopt);
  form_->FormCreate();
  EXPECT_EQ(form_->Radio().SampleRate(), 8000);
  EXPECT_EQ(form_->Radio().DeviceIndex(), 0);
  form_->Radio().SetSampleRate(8012.5L);
  Stop();
  EXPECT_EQ(SettingsBytes(), "7999\r\n5\r\n");
}

TEST_F(WindowTest, SamplesFromTheCaptureDriveTheDisplays) {
  Start();
  ASSERT_NE(backend_.device, nullptr);
  std::vector<std::int16_t> loud(1024, 30000);
  backend_.device->filler.Write(loud.data(), loud.size());
  DeliverCaptureBuffers(form_->Radio());
  EXPECT_TRUE(form_->windowTitle().startsWith("Vennoscope   17/12/2026 07:00:00"));
  EXPECT_EQ(form_->Gauge1->Value(), 30000);
  EXPECT_EQ(form_->Gauge1->BackColor(), QColor(255, 0, 0));
  EXPECT_FALSE(form_->LevelLabel->text().isEmpty());
}

TEST(QtLocaleTextsTest, TheLongTimeLeavesOutTheTimeZone) {
  const std::pair<const char*, const char*> formats[] = {
      {"HH:mm:ss t", "HH:mm:ss"},    {"h:mm:ss AP t", "h:mm:ss AP"},
      {"tttt HH:mm:ss", "HH:mm:ss"}, {"HH 'h' mm 'min' ss 's' t", "HH 'h' mm 'min' ss 's'"},
      {"HH:mm:ss", "HH:mm:ss"},
  };
  for (const auto& [format, expected] : formats) EXPECT_EQ(WithoutTimeZone(format), expected);

  const QtLocaleTexts german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(german.DecimalSeparator(), ",");
  LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 17;
  t.hour = 7;
  t.minute = 5;
  t.second = 9;
  EXPECT_EQ(german.LongTime(t), "07:05:09");
  EXPECT_EQ(german.ShortDate(t), "17.12.26");
}

// --- Layout -------------------------------------------------------------------

struct Placement {
  const char* name;
  QRect geometry;
  const char* text;
  const char* hint;
};

TEST_F(WindowTest, ControlsStandWhereTheLayoutPutsThem) {
  Start();
  const Placement placements[] = {
      {"Label2", {72, 17, 136, 16}, "Centre Frequency Hz", ""},
      {"CfreqEdit", {217, 13, 73, 24}, "1600.00", "ENTER key updates frequency"},
      {"FreqSpin", {290, 13, 20, 25}, nullptr, "+/- ScanWidth/10"},
      {"Label3", {110, 49, 171, 16}, nullptr, ""},
      {"WidthSpin", {290, 45, 20, 25}, nullptr, ""},
      {"Label4", {125, 81, 156, 16}, nullptr, ""},
      {"Gainspin", {290, 77, 20, 25}, nullptr, ""},
      {"Label1", {72, 114, 209, 16}, nullptr, ""},
      {"IntervalSpin", {290, 109, 20, 25}, nullptr, ""},
      {"Gauge1", {40, 61, 80, 40}, nullptr, ""},
      {"Image2", {335, 0, 205, 166}, nullptr, "Click to Set CentreFreq"},
      {"CheckBox1", {540, 67, 71, 17}, "Freeze", ""},
      {"GroupBox1", {642, 0, 82, 97}, nullptr, ""},
      {"LevelLabel", {2, 20, 76, 16}, nullptr, "Peak signal level"},
      {"PkFreqLbl", {2, 40, 76, 16}, nullptr, "Peak signal freq"},
      {"PkFreqBtn", {16, 65, 52, 24}, "Centre", "Move peak to centre"},
      {"CursorBox", {643, 98, 81, 67}, nullptr, ""},
      {"Label7", {3, 20, 76, 16}, nullptr, ""},
      {"Label8", {2, 40, 76, 16}, nullptr, ""},
      {"ClearBtn", {1, 162, 76, 30}, "Clear", "Erase Dopplergram"},
      {"PauseBtn", {77, 162, 73, 30}, "Pause", "Pause/resume Dopplergram"},
      {"Label5", {166, 170, 69, 16}, "Comments", ""},
      {"Edit1", {248, 168, 538, 21}, "", "Enter dopplergram title for File Save"},
      {"Image1", {0, 197, 792, 237}, nullptr, ""},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    const auto* widget = form_->findChild<QWidget*>(p.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), p.geometry);
    EXPECT_EQ(widget->toolTip(), p.hint);
    if (p.text == nullptr) continue;
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) text = edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    EXPECT_EQ(text, p.text);
  }
  EXPECT_EQ(form_->centralWidget()->size(), QSize(800, 480));
  EXPECT_EQ(form_->centralWidget()->palette().color(QPalette::Window), QColor(192, 208, 192));
  EXPECT_EQ(form_->GroupBox1->title(), "Peak");
  EXPECT_EQ(form_->CursorBox->title(), "Cursor");
  EXPECT_EQ(form_->Edit1->maxLength(), 255);
  EXPECT_EQ(form_->PauseBtn->focusPolicy(), Qt::NoFocus);
  // The pictures are as large as the views draw them.
  EXPECT_EQ(form_->Image2->size(), QSize(205, 166));
  EXPECT_EQ(form_->Image1->size(), QSize(DopplergramView::kViewWidth, 237));
}

TEST_F(WindowTest, MenuHasItsCommandsInOrder) {
  Start();
  QStringList top;
  for (QAction* action : form_->menuBar()->actions()) top.append(action->text());
  EXPECT_EQ(top, QStringList({"File", "Edit", "Setup", "Help", "&About"}));
  const auto items = [](QAction* menu) {
    QStringList texts;
    for (QAction* action : menu->menu()->actions()) texts.append(action->text());
    return texts;
  };
  EXPECT_EQ(items(form_->menuBar()->actions()[0]),
            QStringList({"Save Spectrum", "Save Dopplergram", "Auto-save Dopplergram",
                         "Log Peaks...", "Quit"}));
  // Unattended observation is off until asked for.
  EXPECT_TRUE(form_->AutoSave1->isCheckable());
  EXPECT_FALSE(form_->AutoSave1->isChecked());
  EXPECT_TRUE(form_->LogPeaks1->isCheckable());
  EXPECT_FALSE(form_->LogPeaks1->isChecked());
  EXPECT_EQ(items(form_->menuBar()->actions()[1]),
            QStringList({"Copy Spectrum", "Copy Dopplergram"}));
}

// --- Control panel ------------------------------------------------------------

enum class Arrow { Up, Down };

struct Press {
  SpinButton* TForm1::*spin;
  Arrow arrow;
  int times;
};

struct PanelCase {
  const char* name;
  std::function<void(Receiver&)> prepare;  // after start-up
  std::vector<Press> presses;
  QLabel* TForm1::*label;  // null: the centre-frequency box
  const char* shown;
  int beeps;
};

class PanelTest : public WindowTest, public testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, ArrowsStepTheSettingWithinItsLimits) {
  const PanelCase& c = GetParam();
  Start();
  if (c.prepare) c.prepare(form_->Radio());
  for (const Press& press : c.presses) {
    SpinButton* spin = form_.get()->*press.spin;
    QToolButton* button = press.arrow == Arrow::Up ? spin->UpButton() : spin->DownButton();
    for (int i = 0; i < press.times; ++i) QTest::mouseClick(button, Qt::LeftButton);
  }
  const QString shown = c.label ? (form_.get()->*c.label)->text() : form_->CfreqEdit->text();
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(form_->beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, PanelTest,
    testing::Values(
        PanelCase{"GainUpToNinety",
                  nullptr,
                  {{&TForm1::Gainspin, Arrow::Up, 9}},
                  &TForm1::Label4,
                  "Display Gain 90 dB",
                  0},
        PanelCase{"GainBeyondNinetyBeeps",
                  nullptr,
                  {{&TForm1::Gainspin, Arrow::Up, 11}},
                  &TForm1::Label4,
                  "Display Gain 90 dB",
                  2},
        PanelCase{"GainBelowMinusSixtyBeeps",
                  nullptr,
                  {{&TForm1::Gainspin, Arrow::Down, 7}},
                  &TForm1::Label4,
                  "Display Gain -60 dB",
                  1},
        PanelCase{"WidthDownToTheNarrowest",
                  nullptr,
                  {{&TForm1::WidthSpin, Arrow::Down, 12}},
                  &TForm1::Label3,
                  "Scan Width 2.5 Hz",
                  0},
        PanelCase{"WidthBackToTheWidestSilently",
                  nullptr,
                  {{&TForm1::WidthSpin, Arrow::Down, 11}, {&TForm1::WidthSpin, Arrow::Up, 12}},
                  &TForm1::Label3,
                  "Scan Width 3200 Hz",
                  0},
        PanelCase{"WidthSetsItsInterval",
                  nullptr,
                  {{&TForm1::WidthSpin, Arrow::Down, 6}},
                  &TForm1::Label1,
                  "Sample Interval 1.280 secs",
                  0},
        PanelCase{"IntervalDoublesTo40960",
                  nullptr,
                  {{&TForm1::WidthSpin, Arrow::Down, 6}, {&TForm1::IntervalSpin, Arrow::Up, 10}},
                  &TForm1::Label1,
                  "Sample Interval 21.85 mins",
                  0},
        PanelCase{"IntervalBeyond40960Beeps",
                  nullptr,
                  {{&TForm1::WidthSpin, Arrow::Down, 6}, {&TForm1::IntervalSpin, Arrow::Up, 11}},
                  &TForm1::Label1,
                  "Sample Interval 21.85 mins",
                  1},
        PanelCase{"IntervalHalvesDownToOne",
                  nullptr,
                  {{&TForm1::WidthSpin, Arrow::Down, 6}, {&TForm1::IntervalSpin, Arrow::Down, 5}},
                  &TForm1::Label1,
                  "Sample Interval 0.032 secs",
                  0},
        PanelCase{"IntervalBelowOneBeeps",
                  nullptr,
                  {{&TForm1::WidthSpin, Arrow::Down, 6}, {&TForm1::IntervalSpin, Arrow::Down, 6}},
                  &TForm1::Label1,
                  "Sample Interval 0.032 secs",
                  1},
        PanelCase{"FreqStepsATenthOfTheWidth",
                  nullptr,
                  {{&TForm1::FreqSpin, Arrow::Up, 1}},
                  nullptr,
                  "1920.00",
                  0},
        PanelCase{"FreqTestsBeforeStepping",
                  [](Receiver& rx) { rx.SetCentreFreq(10); },
                  {{&TForm1::FreqSpin, Arrow::Down, 1}},
                  nullptr,
                  "-310.00",
                  0},
        PanelCase{"FreqBelowZeroIsRefusedSilently",
                  [](Receiver& rx) { rx.SetCentreFreq(10); },
                  {{&TForm1::FreqSpin, Arrow::Down, 3}},
                  nullptr,
                  "-310.00",
                  0},
        PanelCase{"FreqMayPass4000Once",
                  [](Receiver& rx) { rx.SetCentreFreq(3990); },
                  {{&TForm1::FreqSpin, Arrow::Up, 3}},
                  nullptr,
                  "4310.00",
                  0}),
    [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, PauseTogglesAndCentreTunesToThePeak) {
  Start();
  QTest::mouseClick(form_->PauseBtn, Qt::LeftButton);
  EXPECT_EQ(form_->PauseBtn->text(), "PAUSED");
  EXPECT_TRUE(form_->Radio().Paused());
  QTest::mouseClick(form_->PauseBtn, Qt::LeftButton);
  EXPECT_EQ(form_->PauseBtn->text(), "Pause");

  // The last spectrum peaks one bin above the centre: 1600 + 4000 / 256.
  SpectrumState& spectrum = ReceiverTestAccess::Spectrum(form_->Radio());
  spectrum.FftIm.fill(-999);
  spectrum.FftIm[DisplayPosition(kCentreIndex + 1)] = 2;
  form_->Spectrum().DrawSpectrum();
  QTest::mouseClick(form_->PkFreqBtn, Qt::LeftButton);
  EXPECT_EQ(form_->Radio().CentreFreq(), 1615.625L);
  EXPECT_EQ(form_->CfreqEdit->text(), "1615.63");
}

TEST_F(WindowTest, ClearEmptiesTheDopplergram) {
  Start();
  form_->Dopplergram().Picture().SetPixel(3, 3, kBlack);
  form_->Dopplergram().SetColumnX(40);
  QTest::mouseClick(form_->ClearBtn, Qt::LeftButton);
  EXPECT_EQ(form_->Dopplergram().Picture().GetPixel(3, 3), kWhite);
  EXPECT_EQ(form_->Dopplergram().ColumnX(), 0);
}

// --- Centre-frequency entry -------------------------------------------------------

struct EntryCase {
  const char* name;
  const char* separator;
  const char* typed;
  bool accepted;
  const char* shown;  // the box after Enter
  Extended centre;
};

class EntryTest : public WindowTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, EnterTakesAPlainDecimalBetweenZeroAnd4000) {
  const EntryCase& c = GetParam();
  locale_.separator = c.separator;
  Start();
  QSignalSpy entered(form_->CfreqEdit, &QLineEdit::returnPressed);
  form_->CfreqEdit->setFocus();
  form_->CfreqEdit->selectAll();
  QTest::keyClick(form_->CfreqEdit, Qt::Key_Backspace);
  QTest::keyClicks(form_->CfreqEdit, c.typed);
  EXPECT_EQ(form_->CfreqEdit->text(), c.typed);
  EXPECT_EQ(form_->CfreqEditColour(), QColor(Qt::red));

  QTest::keyClick(form_->CfreqEdit, Qt::Key_Return);
  EXPECT_EQ(form_->CfreqEdit->text(), c.shown);
  EXPECT_EQ(form_->Radio().CentreFreq(), c.centre);
  EXPECT_EQ(form_->beeps, c.accepted ? 0 : 1);
  // Refused text stays marked as not in force.
  EXPECT_EQ(form_->CfreqEditColour(), c.accepted ? QColor(Qt::black) : QColor(Qt::red));
  EXPECT_EQ(entered.count(), 0) << "Enter reached the edit box";
}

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

TEST_F(WindowTest, KeysThatTypeNothingLeaveTheEntryColourAlone) {
  Start();
  QTest::keyClick(form_->CfreqEdit, Qt::Key_Left);
  QTest::keyClick(form_->CfreqEdit, Qt::Key_Shift);
  EXPECT_EQ(form_->CfreqEditColour(), QColor(Qt::black));
  QTest::keyClick(form_->CfreqEdit, Qt::Key_Backspace);
  EXPECT_EQ(form_->CfreqEditColour(), QColor(Qt::red));
}

TEST_F(WindowTest, TitleStopsTakingCharactersWhenWiderThanTheLimit) {
  Start();
  const QString wide(200, QLatin1Char('W'));
  form_->Edit1->setText(wide);
  QTest::keyClicks(form_->Edit1, "ab");
  EXPECT_EQ(form_->Edit1->text(), wide);
  EXPECT_EQ(form_->beeps, 2);
  QTest::keyClick(form_->Edit1, Qt::Key_Backspace);
  EXPECT_EQ(form_->Edit1->text(), wide.left(199));
}

// --- Pictures and read-outs ----------------------------------------------------------

TEST_F(WindowTest, PointerOverAPictureFillsTheReadOutsAndTheWindowGreysThem) {
  Start();
  QTest::mouseMove(form_->Image2, QPoint(102, 164));
  EXPECT_TRUE(form_->Label7->isEnabled());
  EXPECT_EQ(Text(form_->Label8), "1600.00 Hz");
  EXPECT_EQ(Text(form_->Label7), "0.00 dB");

  QTest::mouseMove(form_->centralWidget(), QPoint(20, 150));
  EXPECT_FALSE(form_->Label7->isEnabled());
  EXPECT_FALSE(form_->Label8->isEnabled());
  EXPECT_EQ(Text(form_->Label8), "1600.00 Hz") << "greyed read-outs keep their texts";

  QTest::mouseMove(form_->Image1, QPoint(400, 100));
  EXPECT_TRUE(form_->Label8->isEnabled());
  EXPECT_EQ(Text(form_->Label8), "1631.25 Hz");
  QTest::mouseMove(form_->CursorBox, QPoint(5, 5));
  EXPECT_FALSE(form_->Label8->isEnabled());

  for (QWidget* greys :
       {static_cast<QWidget*>(form_->Edit1), static_cast<QWidget*>(form_->CfreqEdit),
        static_cast<QWidget*>(form_->GroupBox1)}) {
    QTest::mouseMove(form_->Image1, QPoint(400, 100));
    QTest::mouseMove(greys, QPoint(3, 3));
    EXPECT_FALSE(form_->Label8->isEnabled()) << greys->objectName().toStdString();
  }
}

TEST_F(WindowTest, AClickIntoEitherPictureTunesWithAnyButton) {
  Start();
  QTest::mouseClick(form_->Image1, Qt::RightButton, {}, QPoint(10, 100));
  EXPECT_EQ(form_->Radio().CentreFreq(), 1631.25L);
  form_->Radio().SetCentreFreq(1600);
  QTest::mouseClick(form_->Image2, Qt::MiddleButton, {}, QPoint(102 + 32, 50));
  EXPECT_EQ(form_->Radio().CentreFreq(), 2100);
  EXPECT_EQ(form_->CfreqEdit->text(), "2100.00");
}

TEST_F(WindowTest, WhileAButtonIsHeldMovesOutsideThePictureStillReachIt) {
  Start();
  QWindow* window = form_->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint origin = form_->Image1->mapTo(form_.get(), QPoint(0, 0));
  // Press at the dopplergram's top row, then drag 10 pixels above the picture.
  QTest::mousePress(window, Qt::LeftButton, {}, origin + QPoint(5, 0));
  form_->Radio().SetCentreFreq(1600);
  QTest::mouseMove(window, origin + QPoint(5, -10));
  EXPECT_TRUE(form_->Label8->isEnabled());
  EXPECT_EQ(Text(form_->Label8), "3350.00 Hz");
  QTest::mouseRelease(window, Qt::LeftButton, {}, origin + QPoint(5, -10));
}

TEST_F(WindowTest, APictureIsShownAgainOnlyOnceSomethingDrewOnIt) {
  Start();
  const auto pixel = [&](PictureWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
  };
  EXPECT_EQ(pixel(form_->Image2, {5, 5}), QColor(Qt::white));
  form_->Spectrum().Picture().SetPixel(5, 5, kBlack);
  EXPECT_EQ(pixel(form_->Image2, {5, 5}), QColor(Qt::white)) << "shown before the views said so";
  form_->PicturesChanged(true, false);
  EXPECT_EQ(pixel(form_->Image2, {5, 5}), QColor(Qt::black));

  form_->Dopplergram().Picture().SetPixel(7, 7, Grey(128));
  form_->PicturesChanged(false, true);
  EXPECT_EQ(pixel(form_->Image1, {7, 7}), QColor(128, 128, 128));
}

TEST_F(WindowTest, TheGaugeShowsValuesBeyondItsRangeAtTheNearestEnd) {
  Start();
  const auto look = [&](int value) {
    form_->SetGauge(value, kWhite);
    return form_->Gauge1->grab().toImage();
  };
  const QImage low = look(0);
  const QImage high = look(32767);
  EXPECT_NE(low, high);
  EXPECT_EQ(look(-40), low);
  EXPECT_EQ(look(32768), high);
  form_->SetGauge(100, 0xFF0000);
  EXPECT_EQ(form_->Gauge1->BackColor(), QColor(255, 0, 0));
}

// --- Save and copy --------------------------------------------------------------------

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int Le32(const std::string& bytes, std::size_t at) {
  return int(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8 |
             std::uint8_t(bytes[at + 2]) << 16 | std::uint8_t(bytes[at + 3]) << 24);
}

TEST_F(WindowTest, SaveWritesEachPictureUnderTheNameExactlyAsEntered) {
  Start();
  form_->save_name = QString::fromStdString(Path("trace"));
  form_->Save2->trigger();
  const std::string spectrum = FileBytes(Path("trace"));
  ASSERT_GE(spectrum.size(), 54u);
  EXPECT_EQ(spectrum.substr(0, 2), "BM");
  EXPECT_EQ(Le32(spectrum, 18), 205);
  EXPECT_EQ(Le32(spectrum, 22), 166);
  EXPECT_EQ(spectrum[28], 4);
  EXPECT_EQ(form_->Spectrum().Picture().GetPixel(20, 8), kWhite) << "annotation not erased";

  form_->save_name = QString::fromStdString(Path("night.bmp"));
  form_->Edit1->setText("Test run");
  form_->Save1->trigger();
  const std::string dopplergram = FileBytes(Path("night.bmp"));
  ASSERT_GE(dopplergram.size(), 54u);
  EXPECT_EQ(Le32(dopplergram, 18), 794);
  EXPECT_EQ(Le32(dopplergram, 22), 237);
  EXPECT_EQ(dopplergram[28], 8);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(form_->save_dialogs, 2);
}

TEST_F(WindowTest, ACancelledSaveWritesNothing) {
  Start();
  form_->save_name.clear();
  form_->Save2->trigger();
  form_->Save1->trigger();
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList());
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(WindowTest, AFailedSaveIsReportedAndTheProgramCarriesOn) {
  Start();
  form_->save_name = QString::fromStdString(Path("missing-folder/trace.bmp"));
  form_->Save1->trigger();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Vennoscope");
  EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(boxes_.boxes[0].text.contains("trace.bmp"));
  EXPECT_TRUE(boxes_.boxes[0].text.endsWith("."));

  form_->save_name = QString::fromStdString(Path("trace.bmp"));
  form_->Save1->trigger();
  EXPECT_FALSE(FileBytes(Path("trace.bmp")).empty());
  EXPECT_EQ(boxes_.boxes.size(), 1u);
}

TEST_F(WindowTest, CopyPutsEachPictureWithItsPaletteOnTheClipboard) {
  Start();
  form_->Spectrum().Picture().SetPixel(4, 6, Grey(0x70));
  form_->Copy1->trigger();
  QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(205, 166));
  EXPECT_EQ(copied.format(), QImage::Format_Indexed8);
  EXPECT_EQ(copied.colorCount(), 16);
  EXPECT_EQ(copied.pixelColor(4, 6), QColor(0x70, 0x70, 0x70));
  EXPECT_EQ(copied.pixelColor(0, 0), QColor(Qt::white));

  form_->Dopplergram().Picture().SetPixel(100, 50, Grey(37));
  form_->Copy2->trigger();
  copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(794, 237));
  EXPECT_EQ(copied.colorCount(), 256);
  EXPECT_EQ(copied.pixelColor(100, 50), QColor(37, 37, 37));
}

// --- Help, About, errors and ending ------------------------------------------------------

TEST_F(WindowTest, HelpOpensTheDocumentAtItsContents) {
  Start();
  ASSERT_FALSE(FindHelpDocument(HelpSearchDirs()).isEmpty()) << "the help document is not found";
  form_->Help1->trigger();
  ASSERT_NE(form_->HelpViewer(), nullptr);
  EXPECT_TRUE(form_->HelpViewer()->isVisible());
  const auto* browser = form_->HelpViewer()->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->source().toLocalFile().endsWith("vennoscope-help.html"));
  EXPECT_TRUE(browser->toPlainText().contains("Calibrating the sample rate"));
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(WindowTest, HelpWithoutItsDocumentSaysSo) {
  Start();
  form_->SetHelpSearchDirs({folder_.path()});
  form_->Help1->trigger();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Error");
  EXPECT_EQ(boxes_.boxes[0].text, "There is no Help available");
  EXPECT_EQ(form_->HelpViewer(), nullptr);
}

TEST_F(WindowTest, AboutShowsTheDescriptionLineByLine) {
  Start();
  form_->About1->trigger();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Information");
  EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Information);
  const QStringList lines = boxes_.boxes[0].text.split('\n');
  EXPECT_EQ(lines[0], "Dopplergrams on the Soundcard. Version 0.3");
  EXPECT_GE(lines.size(), 5);
  EXPECT_TRUE(boxes_.boxes[0].text.contains("The Vennoscope developers"));
}

TEST_F(WindowTest, AnErrorEscapingAHandlerIsReportedAndEndsOnlyThatHandler) {
  Start();
  bool after = false;
  form_->Guarded([&] {
    throw std::out_of_range("Range check error");
    after = true;
  });
  EXPECT_FALSE(after);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Range check error.");
  QTest::mouseClick(form_->Gainspin->UpButton(), Qt::LeftButton);
  EXPECT_EQ(Text(form_->Label4), "Display Gain 10 dB");
}

// The test's own SIGINT disposition, whatever started it, for the time of a test.
class SigintDisposition {
 public:
  explicit SigintDisposition(void (*handler)(int)) {
    struct sigaction wanted {};
    wanted.sa_handler = handler;
    sigemptyset(&wanted.sa_mask);
    ::sigaction(SIGINT, &wanted, &previous_);
  }
  ~SigintDisposition() { ::sigaction(SIGINT, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

TEST(QuitOnSignalsTest, TermAndIntEndTheMessageLoopLikeQuit) {
  const SigintDisposition interactive(SIG_DFL);
  for (const int signal_number : {SIGTERM, SIGINT}) {
    QuitOnSignals quit;
    EXPECT_FALSE(quit.Requested());
    QTimer::singleShot(0, [signal_number] { std::raise(signal_number); });
    // Only a safety net should the signal go unseen.
    QTimer unseen;
    unseen.setSingleShot(true);
    QObject::connect(&unseen, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    unseen.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(quit.Requested());
  }
}

TEST(QuitOnSignalsTest, AnIgnoredSigintStaysIgnored) {
  const SigintDisposition background(SIG_IGN);
  {
    QuitOnSignals quit;
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_DFL);
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL) << "the handler outlived its owner";
}

}  // namespace
