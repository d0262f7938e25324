/*
 * Checks the Qt-backed font for picture texts, first on its own against Qt's metrics, then through
 * text drawn into an indexed bitmap. The fixture installs its font as the current picture font
 * before each test and puts the former one back afterwards, so the bitmap tests draw with the same
 * font they ask for sizes. Fixed pixel limits from the picture layout are checked too, so a font
 * change that breaks the layout fails here.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QString>
#include <set>
#include <string>

#include "picture/indexed_bitmap.h"
#include "picture/qt_picture_font.h"

namespace {

// The font as the picture texts are meant to look, built here independently.
QFont ExpectedFont() {
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

class QtPictureFontTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = CurrentPictureFont();
    SetPictureFont(&font_);
  }
  // font_ dies with the fixture, so the former font must be back in place before that; a pointer
  // to font_ left installed would dangle.
  void TearDown() override { SetPictureFont(previous_); }

  QtPictureFont font_;
  const PictureFont* previous_ = nullptr;
};

TEST_F(QtPictureFontTest, IsElevenPixelDejaVuSansWithoutAntialiasing) {
  // QFontInfo reports the font Qt really matched, not the one asked for, so a substitute for a
  // missing family is noticed.
  const QFontInfo info(font_.Font());
  EXPECT_EQ(info.family().toStdString(), "DejaVu Sans");
  EXPECT_EQ(info.pixelSize(), 11);
  EXPECT_EQ(font_.Font().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
  EXPECT_EQ(font_.TextHeight(), QFontMetrics(ExpectedFont()).height());
}

TEST_F(QtPictureFontTest, WidthsAreQtsAdvances) {
  const QFontMetrics metrics(ExpectedFont());
  for (const char* text : {"", " ", "00", "07", "23", "Test run", "Height 60dB", "Width 3200 Hz  ",
                           "12.03.2024 13:05:09  Centre 1600.00 Hz  Width 2.5 Hz  ",
                           "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x80\x93 \xC2\xB0"}) {
    EXPECT_EQ(font_.TextWidth(text), metrics.horizontalAdvance(QString::fromUtf8(text))) << text;
  }
}

// The layout of the hour labels and the title limit was measured with these.
TEST_F(QtPictureFontTest, KeepsTheWidthsTheLayoutWasMeasuredWith) {
  EXPECT_EQ(font_.TextWidth("00"), 14);
  EXPECT_EQ(font_.TextWidth("Test run"), 44);
}

TEST_F(QtPictureFontTest, AnnotationsFitTheStripsErasedAfterThem) {
  // Save Spectrum erases x 3..202, y 3..16; the dopplergram annotation strip is y 220..235.
  EXPECT_LE(3 + font_.TextHeight(), 17);
  // The limits are one past the last erased pixel: text starting at 106 may be 97 wide, ending at
  // 202.
  EXPECT_LE(106 + font_.TextWidth("Height 60dB"), 203);
  EXPECT_LE(3 + font_.TextWidth("Width 3200 Hz  "), 106);
  EXPECT_LE(220 + font_.TextHeight(), 236);
}

TEST_F(QtPictureFontTest, MaskIsTheCellWithInkOnlyWhereTheGlyphsAre) {
  std::vector<std::uint8_t> mask;
  font_.Render("00", mask);
  ASSERT_EQ(mask.size(), std::size_t(font_.TextWidth("00") * font_.TextHeight()));
  EXPECT_EQ(std::set<std::uint8_t>(mask.begin(), mask.end()), (std::set<std::uint8_t>{0, 1}));

  // The mask still holds the cell of "00", so this also shows that Render replaces old content.
  font_.Render("   ", mask);
  ASSERT_EQ(mask.size(), std::size_t(font_.TextWidth("   ") * font_.TextHeight()));
  EXPECT_EQ(std::set<std::uint8_t>(mask.begin(), mask.end()), (std::set<std::uint8_t>{0}));

  font_.Render("", mask);
  EXPECT_TRUE(mask.empty());
}

TEST_F(QtPictureFontTest, TextInAGreyPictureUsesOnlyBlackAndTheBrush) {
  const std::string text = "13 Test run 0123456789 Hz";
  const int width = font_.TextWidth(text);
  const int height = font_.TextHeight();
  for (const Rgb brush : {kWhite, Grey(200)}) {
    IndexedBitmap picture = IndexedBitmap::DopplergramPicture();
    picture.SetBrushColor(brush);
    picture.TextOut(10, 20, text);
    std::set<Rgb> cell;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const bool inside = x >= 10 && x < 10 + width && y >= 20 && y < 20 + height;
        if (inside)
          cell.insert(picture.GetPixel(x, y));
        else
          ASSERT_EQ(picture.GetPixel(x, y), kWhite) << x << "," << y;
      }
    // Both colours must occur; the grey brush proves that the cell's background is filled, not
    // left white.
    EXPECT_EQ(cell, (std::set<Rgb>{kBlack, brush}));
  }
}

TEST_F(QtPictureFontTest, HourLabelLeftOfThePictureIsCutOff) {
  IndexedBitmap whole = IndexedBitmap::DopplergramPicture();
  whole.TextOut(20, 206, "07");
  IndexedBitmap cut = IndexedBitmap::DopplergramPicture();
  cut.TextOut(-5, 206, "07");
  for (int y = 200; y < 225; ++y)
    for (int x = 0; x < 30; ++x) {
      // The shift from 20 to -5 is 25 pixels. With a width of 14, columns 0 to 8 equal columns 25
      // to 33 of the whole label.
      const Rgb expected = x < font_.TextWidth("07") - 5 ? whole.GetPixel(x + 25, y) : kWhite;
      ASSERT_EQ(cut.GetPixel(x, y), expected) << x << "," << y;
    }
}

}  // namespace
