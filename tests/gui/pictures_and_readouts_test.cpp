// The pictures and read-outs: the pointer, clicks to tune, repaints, the gauge.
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

// --- Pictures and read-outs ----------------------------------------------------------

TEST_F(WindowTest, PointerOverAPictureFillsTheReadOutsAndTheWindowGreysThem) {
  // The centre rests at 1600 Hz after the start, and a display bin is 15.625 Hz wide. Column 102
  // of the spectrum and row 102 of the dopplergram stand for the centre.
  Start();
  QTest::mouseMove(ui().spectrumPicture, QPoint(102, 164));
  EXPECT_TRUE(ui().cursorLevelLabel->isEnabled());
  EXPECT_EQ(Text(ui().cursorFrequencyLabel), "1600.00 Hz");
  EXPECT_EQ(Text(ui().cursorLevelLabel), "0.00 dB");

  QTest::mouseMove(window_->centralWidget(), QPoint(20, 150));
  EXPECT_FALSE(ui().cursorLevelLabel->isEnabled());
  EXPECT_FALSE(ui().cursorFrequencyLabel->isEnabled());
  EXPECT_EQ(Text(ui().cursorFrequencyLabel), "1600.00 Hz") << "greyed read-outs keep their texts";

  // Row 100 is two bins above the centre row, and frequency rises upwards: 1600 + 2 * 15.625 =
  // 1631.25 Hz.
  QTest::mouseMove(ui().dopplergramPicture, QPoint(400, 100));
  EXPECT_TRUE(ui().cursorFrequencyLabel->isEnabled());
  EXPECT_EQ(Text(ui().cursorFrequencyLabel), "1631.25 Hz");
  QTest::mouseMove(ui().cursorBox, QPoint(5, 5));
  EXPECT_FALSE(ui().cursorFrequencyLabel->isEnabled());

  for (QWidget* greys :
       {static_cast<QWidget*>(ui().titleEdit), static_cast<QWidget*>(ui().centreFrequencyEdit),
        static_cast<QWidget*>(ui().peakBox)}) {
    // Going back over the picture first enables the read-outs again; without it, the later widgets
    // would pass on the greying left by the one before.
    QTest::mouseMove(ui().dopplergramPicture, QPoint(400, 100));
    QTest::mouseMove(greys, QPoint(3, 3));
    EXPECT_FALSE(ui().cursorFrequencyLabel->isEnabled()) << greys->objectName().toStdString();
  }
}

TEST_F(WindowTest, AClickIntoEitherPictureTunesWithAnyButton) {
  Start();
  QTest::mouseClick(ui().dopplergramPicture, Qt::RightButton, {}, QPoint(10, 100));
  EXPECT_EQ(window_->receiver().CentreFreq(), 1631.25L);
  // Back to 1600, so that the second click counts from a known centre: 32 bins to the right are
  // 500 Hz, hence 2100.
  window_->receiver().SetCentreFreq(1600);
  QTest::mouseClick(ui().spectrumPicture, Qt::MiddleButton, {}, QPoint(102 + 32, 50));
  EXPECT_EQ(window_->receiver().CentreFreq(), 2100);
  EXPECT_EQ(ui().centreFrequencyEdit->text(), "2100.00");
}

TEST_F(WindowTest, WhileAButtonIsHeldMovesOutsideThePictureStillReachIt) {
  // The events go to the top-level window, not to the picture, so that Qt itself must route the
  // move outside to the widget where the button went down.
  Start();
  QWindow* window = window_->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint origin = ui().dopplergramPicture->mapTo(window_.get(), QPoint(0, 0));
  // Press at the dopplergram's top row, then drag 10 pixels above the picture.
  QTest::mousePress(window, Qt::LeftButton, {}, origin + QPoint(5, 0));
  // A press in a picture can retune, so the centre is set again before the move is read.
  window_->receiver().SetCentreFreq(1600);
  QTest::mouseMove(window, origin + QPoint(5, -10));
  EXPECT_TRUE(ui().cursorFrequencyLabel->isEnabled());
  // Ten pixels above the top row is row -10, 112 bins over the centre row: 1600 + 112 * 15.625 =
  // 3350 Hz.
  EXPECT_EQ(Text(ui().cursorFrequencyLabel), "3350.00 Hz");
  QTest::mouseRelease(window, Qt::LeftButton, {}, origin + QPoint(5, -10));
}

TEST_F(WindowTest, APictureIsShownAgainOnlyOnceSomethingDrewOnIt) {
  Start();
  // Grabbing renders the widget, so this reads what it would paint and not what the bitmap holds.
  const auto pixel = [&](PictureWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
  };
  EXPECT_EQ(pixel(ui().spectrumPicture, {5, 5}), QColor(Qt::white));
  window_->spectrum().Picture().SetPixel(5, 5, kBlack);
  EXPECT_EQ(pixel(ui().spectrumPicture, {5, 5}), QColor(Qt::white))
      << "shown before the views said so";
  // The first flag stands for the spectrum, the second for the dopplergram; each is tried alone.
  window_->PicturesChanged(true, false);
  EXPECT_EQ(pixel(ui().spectrumPicture, {5, 5}), QColor(Qt::black));

  window_->dopplergram().Picture().SetPixel(7, 7, Grey(128));
  window_->PicturesChanged(false, true);
  EXPECT_EQ(pixel(ui().dopplergramPicture, {7, 7}), QColor(128, 128, 128));
}

// The dopplergram scrolls its pixels as a ring; the window shows them in
// order, column for column.
TEST_F(WindowTest, AScrolledDopplergramIsShownInOrder) {
  Start();
  IndexedBitmap& picture = window_->dopplergram().Picture();
  // A grey ramp that repeats every 256 columns, so that a column shown out of place differs from
  // its neighbours.
  for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, 40, Grey(x % 256));
  for (int s = 0; s < 37; ++s) picture.ScrollLeft(792);
  window_->PicturesChanged(false, true);
  const QImage shown = ui().dopplergramPicture->grab().toImage();
  ASSERT_GE(shown.width(), 792);
  for (int x = 0; x < 792; ++x) {
    // A grey has equal channels, so the low byte alone gives its level.
    const int g = int(picture.GetPixel(x, 40) & 0xFF);
    ASSERT_EQ(shown.pixelColor(x, 40), QColor(g, g, g)) << x;
  }
  // The loop only compares widget and bitmap, and would also pass had nothing scrolled. These two
  // pin the bitmap: after 37 steps column 0 holds what was in column 37, and the right end holds
  // copies of column 791, grey 23.
  EXPECT_EQ(picture.GetPixel(0, 40), Grey(37));
  EXPECT_EQ(picture.GetPixel(790, 40), Grey(791 % 256)) << "the last column repeats";
}

TEST_F(WindowTest, TheGaugeShowsValuesBeyondItsRangeAtTheNearestEnd) {
  Start();
  // The back colour stays white throughout, so two images can differ only through the value.
  const auto look = [&](int value) {
    window_->SetGauge(value, kWhite);
    return ui().levelGauge->grab().toImage();
  };
  const QImage low = look(0);
  const QImage high = look(32767);
  // Without this, a needle that never moved would satisfy both comparisons below.
  EXPECT_NE(low, high);
  EXPECT_EQ(look(-40), low);
  EXPECT_EQ(look(32768), high);
  window_->SetGauge(100, 0xFF0000);
  EXPECT_EQ(ui().levelGauge->backColour(), QColor(255, 0, 0));
}

}  // namespace
