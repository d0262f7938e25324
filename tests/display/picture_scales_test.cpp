/*
 * Checks the frequency scales drawn under the spectrum and beside the dopplergram by reading
 * pixels and text back from the two strips. One parameterised test tunes a fresh set of scales per
 * case, turns each expected label back into a frequency, and works out from it where tick and text
 * must stand. A separate test covers the return value of tuning, which tells whether anything was
 * redrawn. Both need a picture font set before the scales are tuned.
 */
#include "display/picture_scales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dsp/spectrum_analyser.h"
#include "picture/qt_picture_font.h"
#include "tests/display/picture_text.h"

namespace {

// The output rate spans 256 bins, of which kDisplayBins are shown: at 100 Hz, 205 bins cover about
// 80 Hz.
struct ScalesCase {
  const char* name;
  Extended centre;
  Extended output_rate;
  std::vector<std::string> under_spectrum;
  std::vector<std::string> beside_dopplergram;
};

// Labels at round frequencies: under the spectrum as close as their widths
// allow (a column a bin), beside the dopplergram at least 32 rows apart,
// where a label centred on the top row would be cut off.
const ScalesCase kCases[] = {
    {"Widest",
     1600,
     4000,
     {"1000", "2000", "3000"},
     {"500", "1000", "1500", "2000", "2500", "3000"}},
    {"EightyHertzOddCentre",
     1234.56,
     100,
     {"1200", "1220", "1240", "1260"},
     {"1200", "1220", "1240", "1260"}},
    {"TenHertz",
     1000,
     12.5,
     {"996", "998", "1000", "1002", "1004"},
     {"996", "998", "1000", "1002", "1004"}},
    {"Narrowest", 1000.25, 3.125, {"1000", "1001"}, {"999.5", "1000.0", "1000.5", "1001.0"}},
};

class PictureScalesTest : public testing::TestWithParam<ScalesCase> {
 protected:
  void SetUp() override { SetPictureFont(&font_); }
  // Runs before font_ is destroyed, so the global font pointer never outlives the font.
  void TearDown() override { SetPictureFont(nullptr); }
  QtPictureFont font_;
};

// Each label's tick on its frequency's column (row) and its text centred
// under (beside) it, read back from the strips.
TEST_P(PictureScalesTest, LabelsStandAtTheirFrequencies) {
  const ScalesCase& c = GetParam();
  PictureScales scales;
  ASSERT_TRUE(scales.Tune(c.centre, c.output_rate, "."));
  const Extended bin = c.output_rate / 256;
  const int text_height = font_.TextHeight();

  const IndexedBitmap& under = scales.SpectrumScale();
  EXPECT_EQ(under.Width(), 2 * PictureScales::kSpectrumMargin + kDisplayBins +
                              PictureScales::kSpectrumUnitWidth);
  // Starting at 0 also fails a first label that would begin left of the strip; labels may touch
  // but not overlap.
  int free_from = 0;
  for (const std::string& text : c.under_spectrum) {
    // The label's own text gives its frequency: at 12.5 Hz a bin is about 0.0488 Hz, so "998" lies
    // 40.96 bins below a centre of 1000.
    const double index = double(kCentreIndex + (std::stold(text) - c.centre) / bin);
    const int x = PictureScales::kSpectrumMargin + int(std::lround(index));
    EXPECT_EQ(under.GetPixel(x, 0), kBlack) << text;
    EXPECT_EQ(under.GetPixel(x, 3), kBlack) << text;
    const int left = x - font_.TextWidth(text) / 2;
    EXPECT_TRUE(ShowsTextAt(under, left, 5, text)) << text;
    EXPECT_GE(left, free_from) << text << " runs into the label before it";
    free_from = left + font_.TextWidth(text);
  }

  const IndexedBitmap& beside = scales.DopplergramScale();
  EXPECT_EQ(beside.Height(), PictureScales::kDopplergramHeight);
  for (const std::string& text : c.beside_dopplergram) {
    const double index = double(kCentreIndex + (std::stold(text) - c.centre) / bin);
    // Rows count down from the highest frequency, so index 204 is row 0 and index 104 is row 100.
    const int row = kDisplayBins - 1 - int(std::lround(index));
    EXPECT_EQ(beside.GetPixel(0, row), kBlack) << text;
    EXPECT_EQ(beside.GetPixel(3, row), kBlack) << text;
    EXPECT_TRUE(ShowsTextAt(beside, 6, row - text_height / 2, text)) << text;
  }
}

// GoogleTest accepts only unique names of letters, digits and underscores here, which binds the
// name field of each case.
INSTANTIATE_TEST_SUITE_P(Widths, PictureScalesTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call is compared with the one before, so the order matters: one argument changes at a time,
// the decimal separator last.
TEST(PictureScales, RedrawnOnlyWhenTheTuningChanges) {
  QtPictureFont font;
  SetPictureFont(&font);
  PictureScales scales;
  EXPECT_TRUE(scales.Tune(1000, 12.5, "."));
  EXPECT_FALSE(scales.Tune(1000, 12.5, "."));
  EXPECT_TRUE(scales.Tune(1000.5, 12.5, "."));
  EXPECT_TRUE(scales.Tune(1000.5, 6.25, "."));
  EXPECT_TRUE(scales.Tune(1000.5, 6.25, ","));
  SetPictureFont(nullptr);
}

}  // namespace
