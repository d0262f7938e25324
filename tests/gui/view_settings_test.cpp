// The window's view: Double Size, the contrast control with Auto, and the
// colours of the exported plots, kept for the next run.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include "display/column_levels.h"
#include "display/dopplergram_plot.h"
#include "gui/picture_widget.h"
#include "tests/dsp/receiver_test_access.h"
#include "tests/gui/window_test_fixture.h"

namespace {

TEST_F(WindowTest, DoubleSizeDoublesThePicturesAndClicksTuneAsAtSingleSize) {
  Start();
  // At single size: a click in each picture, and the read-out of a point.
  QTest::mouseClick(ui().dopplergramPicture, Qt::LeftButton, {}, QPoint(10, 100));
  const Extended dopplergram_click = window_->receiver().CentreFreq();
  window_->receiver().SetCentreFreq(1600);
  QTest::mouseClick(ui().spectrumPicture, Qt::LeftButton, {}, QPoint(134, 50));
  const Extended spectrum_click = window_->receiver().CentreFreq();
  window_->receiver().SetCentreFreq(1600);
  QTest::mouseMove(ui().dopplergramPicture, QPoint(400, 60));
  const std::string readout = Text(ui().cursorFrequencyLabel);

  ui().doubleSizeAction->trigger();
  EXPECT_TRUE(ui().doubleSizeAction->isChecked());
  EXPECT_TRUE(window_->doubleSize());
  const struct {
    PictureWidget* widget;
    QSize size;
  } doubled[] = {
      {ui().spectrumPicture, {410, 332}},  {ui().dopplergramPicture, {1584, 474}},
      {ui().spectrumScale, {542, 40}},     {ui().levelScale, {48, 332}},
      {ui().dopplergramScale, {116, 474}}, {ui().timeStrip, {1700, 40}},
  };
  for (const auto& d : doubled)
    EXPECT_EQ(d.widget->size(), d.size) << d.widget->objectName().toStdString();
  // The layout grows around them: nothing overlaps a picture.
  EXPECT_EQ(window_->centralWidget()->size(), QSize(1700, ui().timeStrip->geometry().bottom() + 7));
  EXPECT_EQ(ui().dopplergramScale->geometry().left(),
            ui().dopplergramPicture->geometry().right() + 1);
  EXPECT_GT(ui().titleEdit->geometry().top(), ui().spectrumScale->geometry().bottom());
  EXPECT_GT(ui().dopplergramPicture->geometry().top(), ui().titleEdit->geometry().bottom());
  EXPECT_GT(ui().freezeCheck->geometry().left(), ui().spectrumPicture->geometry().right());

  // Each picture pixel is a 2 x 2 square: nearest neighbour, nothing blurred.
  IndexedBitmap& picture = window_->dopplergram().Picture();
  for (int x = 0; x < 4; ++x) picture.SetPixel(x, 7, Grey(x * 60));
  window_->PicturesChanged(false, true);
  const QImage shown = ui().dopplergramPicture->grab().toImage();
  for (int x = 0; x < 8; ++x)
    for (int y = 14; y < 16; ++y)
      EXPECT_EQ(qGray(shown.pixel(x, y)), (x / 2) * 60) << x << "," << y;

  // A click at (2x, 2y), or anywhere in that square, tunes as (x, y) did.
  QTest::mouseClick(ui().dopplergramPicture, Qt::LeftButton, {}, QPoint(21, 201));
  EXPECT_EQ(window_->receiver().CentreFreq(), dopplergram_click);
  window_->receiver().SetCentreFreq(1600);
  QTest::mouseClick(ui().spectrumPicture, Qt::LeftButton, {}, QPoint(268, 100));
  EXPECT_EQ(window_->receiver().CentreFreq(), spectrum_click);
  window_->receiver().SetCentreFreq(1600);
  QTest::mouseMove(ui().dopplergramPicture, QPoint(800, 121));
  EXPECT_EQ(Text(ui().cursorFrequencyLabel), readout);

  // Back to the 850-pixel layout, every widget where it was.
  ui().doubleSizeAction->trigger();
  EXPECT_FALSE(window_->doubleSize());
  EXPECT_EQ(window_->centralWidget()->size(), QSize(850, 480));
  EXPECT_EQ(ui().dopplergramPicture->geometry(), QRect(0, 217, 792, 237));
  EXPECT_EQ(ui().spectrumPicture->geometry(), QRect(335, 0, 205, 166));
  EXPECT_EQ(ui().titleEdit->geometry(), QRect(248, 188, 538, 21));
}

class ContrastWindowTest : public WindowTest {
 protected:
  // count columns of a floor near 12 dB (11 to 13), a carrier at 37 dB in
  // display index 104 and a weaker one at 25 dB in index 50.
  void DrawColumns(int count) {
    SpectrumLevels& levels = ReceiverTestAccess::Spectrum(window_->receiver()).Levels;
    for (int k = 0; k < count; ++k) {
      for (int i = 0; i < kDisplayBins; ++i)
        levels.SetLevel(i, 1.1L + Extended((i + k) % 21) / 100);
      levels.SetLevel(104, 3.7L);
      levels.SetLevel(50, 2.5L);
      window_->dopplergram().DrawDopplerColumn();
    }
  }

  // The level a pixel of the widget's picture stands for, read back from
  // its grey under the control's contrast.
  double ShownLevelDb(int x, int row) {
    const QImage shown = ui().dopplergramPicture->grab().toImage();
    const GreyContrast contrast{ui().contrastBlackSpin->value(), ui().contrastRangeSpin->value()};
    return ContrastLevelDb(qGray(shown.pixel(x, row)), contrast);
  }
};

TEST_F(ContrastWindowTest, AutoSpreadsTheLevelsInViewOverTheGreys) {
  Start();
  EXPECT_FALSE(ui().contrastCheck->isChecked()) << "off by default: the fixed code";
  ui().contrastAutoButton->click();
  EXPECT_FALSE(ui().contrastCheck->isChecked()) << "nothing to set it from yet";
  EXPECT_NE(window_->statusBar()->currentMessage().indexOf("no levels"), -1);

  DrawColumns(40);
  const QImage fixed = ui().dopplergramPicture->grab().toImage();
  // The fixed code: the 37 dB carrier is a middle grey, 3.7 * 42.7 = 158.
  EXPECT_EQ(qGray(fixed.pixel(5, 100)), 255 - 158);

  ui().contrastAutoButton->click();
  EXPECT_TRUE(ui().contrastCheck->isChecked());
  EXPECT_EQ(ui().contrastBlackSpin->value(), 37);
  EXPECT_EQ(ui().contrastRangeSpin->value(), 25);
  // Every column shown, not only new ones: the carrier black, the floor's
  // median white, the weak carrier where its level belongs, within half a
  // grey's step (25 dB / 255).
  for (int x : {0, 20, 39}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(ShownLevelDb(x, 204 - 104), 37);
    EXPECT_NEAR(ShownLevelDb(x, 204 - 50), 25, 0.05);
    const int median_index = (10 - x % 21 + 21) % 21;  // a level of 1.2 bels
    EXPECT_EQ(ShownLevelDb(x, 204 - median_index), 12);
  }
  QTest::mouseMove(ui().dopplergramPicture, QPoint(10, 204 - 50));
  EXPECT_EQ(Text(ui().cursorLevelLabel), "25.04 dB");
  // New columns follow it.
  DrawColumns(1);
  EXPECT_EQ(ShownLevelDb(40, 204 - 104), 37);

  // A range typed in applies at once; off gives the fixed code's greys back.
  ui().contrastRangeSpin->setValue(50);
  EXPECT_NEAR(ShownLevelDb(0, 204 - 50), 25, 0.1);
  ui().contrastCheck->setChecked(false);
  const QImage again = ui().dopplergramPicture->grab().toImage();
  for (int y = 0; y < kDisplayBins; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(again.pixel(x, y), fixed.pixel(x, y)) << x << "," << y;
}

TEST_F(ContrastWindowTest, TheViewIsKeptAndRestored) {
  Start();
  KeptSettings kept = window_->keptState();
  EXPECT_EQ(kept.double_size, false);
  EXPECT_EQ(kept.palette, ColourMap::Grey);
  EXPECT_EQ(kept.contrast, false);
  EXPECT_EQ(kept.contrast_black_db, 60);
  EXPECT_EQ(kept.contrast_range_db, 60);

  kept.double_size = true;
  kept.palette = ColourMap::Magma;
  kept.contrast = true;
  kept.contrast_black_db = 30;
  kept.contrast_range_db = 20;
  window_->restoreView(kept);
  EXPECT_TRUE(ui().doubleSizeAction->isChecked());
  EXPECT_EQ(window_->dopplergram().Contrast(), (GreyContrast{30, 20}));
  int checked = 0;
  for (QAction* action : ui().plotColourActions) {
    if (!action->isChecked()) continue;
    ++checked;
    EXPECT_EQ(action->text(), "&Magma");
  }
  EXPECT_EQ(checked, 1);
  const KeptSettings again = window_->keptState();
  EXPECT_EQ(again.double_size, true);
  EXPECT_EQ(again.palette, ColourMap::Magma);
  EXPECT_EQ(again.contrast, true);
  EXPECT_EQ(again.contrast_black_db, 30);
  EXPECT_EQ(again.contrast_range_db, 20);
}

TEST_F(ContrastWindowTest, ExportedPlotTakesThePlotColoursAndTheContrastsLevels) {
  Start();
  DrawColumns(10);
  ui().contrastAutoButton->click();
  for (QAction* action : ui().plotColourActions)
    if (action->text() == "&Viridis") action->trigger();
  EXPECT_EQ(window_->plotColours(), ColourMap::Viridis);
  window_->plot_name = QString::fromStdString(Path("plot.png"));
  ui().exportPlotAction->trigger();
  const QImage plot(window_->plot_name);
  ASSERT_FALSE(plot.isNull());
  const DopplergramPlotLayout l = GetDopplergramPlotLayout(font_.TextHeight());
  // The carrier at viridis' strongest colour, the empty columns at its weakest.
  EXPECT_EQ(plot.pixel(l.image_left + 3, l.image_top + 100) & 0xFFFFFF, 0xFDE725u);
  EXPECT_EQ(plot.pixel(l.image_left + 500, l.image_top + 100) & 0xFFFFFF, 0x440154u);
  EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
