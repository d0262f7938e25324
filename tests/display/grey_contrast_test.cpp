// The dopplergram's contrast: the greys of levels under a black point and a
// range, the columns drawn again, Auto from the columns in view, and the
// plots' colour maps.
#include "display/grey_contrast.h"

#include <gtest/gtest.h>

#include <QImage>
#include <limits>
#include <string>

#include "display/column_levels.h"
#include "display/dopplergram_plot.h"
#include "display/dopplergram_view.h"
#include "picture/colour_map.h"
#include "picture/picture_file.h"
#include "tests/display/display_fakes.h"

namespace {

struct ContrastCase {
  double level;  // bels
  int grey;
};

TEST(GreyContrastTest, LevelsBetweenWhiteAndBlackSpreadOverTheGreys) {
  // White at 10 dB, black at 40 dB: 8.5 greys a dB.
  const GreyContrast contrast{40, 30};
  const ContrastCase cases[] = {
      {-999, 255},
      {0.5, 255},
      {1.0, 255},
      {1.1, 255 - 8},  // 8.5 rounds to even
      {2.5, 127},      // 127.5 rounds to even, 128
      {3.9, 9},
      {4.0, 0},
      {9.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 255},
      {std::numeric_limits<double>::infinity(), 0},
      {-std::numeric_limits<double>::infinity(), 255},
  };
  for (const ContrastCase& c : cases) {
    EXPECT_EQ(ContrastGrey(c.level, contrast), c.grey) << c.level;
  }
  EXPECT_DOUBLE_EQ(ContrastLevelDb(255, contrast), 10);
  EXPECT_DOUBLE_EQ(ContrastLevelDb(0, contrast), 40);
  EXPECT_TRUE(IsValidContrast(contrast));
  EXPECT_FALSE(IsValidContrast({40, 2}));
  EXPECT_FALSE(IsValidContrast({201, 30}));
}

class ContrastViewTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    view_.StartupClear();
  }

  // Columns of a 10 dB floor with a carrier at 40 dB in row 100 (display
  // index 104), at gain 0.
  void DrawColumns(DopplergramView& view, int count) {
    for (int k = 0; k < count; ++k) {
      for (int i = 0; i < kDisplayBins; ++i) SetLevel(i, 1.0L + Extended((i * 7 + k) % 10) / 100);
      SetLevel(104, 4);
      view.DrawDopplerColumn();
    }
  }

  DopplergramView view_{rx_, window_, clock_, locale_};
};

TEST_F(ContrastViewTest, ColumnsAreDrawnUnderTheContrastAndDrawnAgainWhenItChanges) {
  view_.KeepLevels();
  DopplergramView plain{rx_, window_, clock_, locale_};
  plain.StartupClear();
  DrawColumns(view_, 3);
  DrawColumns(plain, 3);
  // Under the fixed code the carrier is a middle grey: 4 bels * 42.7.
  EXPECT_EQ(view_.Picture().GetPixel(0, 100), Grey(255 - 171));

  view_.SetContrast(GreyContrast{40, 30});
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(view_.Picture().GetPixel(x, 100), kBlack) << x;
    // Row 0 is display index 204.
    EXPECT_EQ(view_.Picture().GetPixel(x, 0),
              Grey(ContrastGrey(1.0 + (204 * 7 + x) % 10 / 100.0, {40, 30})));
    EXPECT_EQ(view_.Columns().At(x).settings.contrast, (GreyContrast{40, 30}));
  }
  DrawColumns(view_, 1);
  EXPECT_EQ(view_.Picture().GetPixel(3, 100), kBlack);
  EXPECT_EQ(view_.Columns().At(3).settings.contrast, (GreyContrast{40, 30}));

  // Off again: the fixed code's very greys.
  DrawColumns(plain, 1);
  view_.SetContrast(std::nullopt);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < kDisplayBins; ++y)
      ASSERT_EQ(view_.Picture().GetPixel(x, y), plain.Picture().GetPixel(x, y)) << x << "," << y;
  EXPECT_FALSE(view_.Columns().At(0).settings.contrast);
}

TEST_F(ContrastViewTest, WithoutKeptLevelsOnlyNewColumnsFollowTheContrast) {
  DrawColumns(view_, 1);
  view_.SetContrast(GreyContrast{40, 30});
  DrawColumns(view_, 1);
  EXPECT_EQ(view_.Picture().GetPixel(0, 100), Grey(255 - 171));
  EXPECT_EQ(view_.Picture().GetPixel(1, 100), kBlack);
  EXPECT_FALSE(view_.Columns().SettingsUniform());
}

TEST_F(ContrastViewTest, AutoPutsWhiteAtTheNoiseFloorAndBlackAtTheStrongestLevels) {
  ColumnLevels levels;
  EXPECT_EQ(AutoContrast(levels), std::nullopt) << "nothing drawn yet";
  SetAllLevels(-999);
  for (int k = 0; k < 10; ++k) levels.Push(ReceiverTestAccess::Spectrum(rx_).Levels);
  EXPECT_EQ(AutoContrast(levels), std::nullopt) << "silence";

  // 100 columns: a floor of 12 dB, a carrier at 37 dB, and in two of them
  // a meteor ping at 80 dB, which must not set the black point.
  for (int k = 0; k < 100; ++k) {
    SetAllLevels(1.2L);
    SetLevel(104, 3.7L);
    if (k == 20 || k == 60) SetLevel(50, 8);
    levels.Push(ReceiverTestAccess::Spectrum(rx_).Levels);
  }
  EXPECT_EQ(AutoContrast(levels), (GreyContrast{37, 25}));

  // A range never narrower than the least one.
  ColumnLevels flat;
  SetAllLevels(2);
  flat.Push(ReceiverTestAccess::Spectrum(rx_).Levels);
  EXPECT_EQ(AutoContrast(flat), (GreyContrast{20, kMinContrastRangeDb}));
}

// The plot's dopplergram and bar in a colour map, the rest as it was.
TEST(PlotColoursTest, PlotShowsLevelsInTheMapAndGreyLeavesItsBytes) {
  QtPictureFont font;
  SetPictureFont(&font);
  IndexedBitmap picture = IndexedBitmap::DopplergramPicture();
  picture.SetBrushColor(kWhite);
  picture.FillRect(0, 0, picture.Width(), picture.Height());
  ColumnTimes columns;
  const ColumnSettings settings{1000, 12.5L, 0, 40};
  for (int x = 0; x < 10; ++x) {
    columns.Push({LocalTime{2026, 12, 17, 6, 55, x}, settings});
    for (int y = 0; y < kDisplayBins; ++y) picture.SetPixel(x, y, Grey((x * 25 + y) % 256));
  }
  const IndexedBitmap grey = DopplergramPlot(picture, columns, settings, "Run", false, ".");
  IndexedBitmap unchanged = grey;
  ShowPlotLevelsIn(unchanged, ColourMap::Grey);
  std::string grey_bytes;
  std::string unchanged_bytes;
  ASSERT_FALSE(EncodePictureFile(grey, "a.png", grey_bytes));
  ASSERT_FALSE(EncodePictureFile(unchanged, "a.png", unchanged_bytes));
  EXPECT_EQ(unchanged_bytes, grey_bytes);

  IndexedBitmap coloured = grey;
  ShowPlotLevelsIn(coloured, ColourMap::Viridis);
  std::string bytes;
  ASSERT_FALSE(EncodePictureFile(coloured, "a.png", bytes));
  QImage image;
  ASSERT_TRUE(
      image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG"));
  const DopplergramPlotLayout l = GetDopplergramPlotLayout(font.TextHeight());
  const auto rgb = [&image](int x, int y) { return Rgb(image.pixel(x, y) & 0xFFFFFF); };
  // White (the weakest) at viridis' dark end, black at its yellow end.
  EXPECT_EQ(rgb(l.image_left + 20, l.image_top), 0x440154u) << "white, no column";
  EXPECT_EQ(rgb(l.image_left, l.image_top), 0xFDE725u) << "grey 0";
  EXPECT_EQ(rgb(l.image_left + 4, l.image_top + 28), ColourMapColour(ColourMap::Viridis, 127));
  EXPECT_EQ(rgb(l.bar_left + 5, l.image_top), 0xFDE725u);
  EXPECT_EQ(rgb(l.bar_left + 5, l.image_top + kDisplayBins - 1), 0x440154u);
  // The frame, the titles and the background keep their black and white.
  EXPECT_EQ(rgb(l.image_left - 1, l.image_top + 50), 0x000000u);
  EXPECT_EQ(rgb(1, 1), 0xFFFFFFu);
  SetPictureFont(nullptr);
}

}  // namespace
