#include "display/frequency_scale.h"

#include <gtest/gtest.h>

#include <QFont>
#include <string>
#include <vector>

#include "picture/qt_picture_font.h"

namespace {

std::vector<std::string> Texts(const std::vector<ScaleLabel>& labels) {
  std::vector<std::string> texts;
  for (const ScaleLabel& l : labels) texts.push_back(l.text);
  return texts;
}

struct ScaleCase {
  const char* name;
  Extended centre;
  Extended output_rate;
  std::vector<std::string> texts;
  double first_index;  // worked out as 102 + (f - centre) * 256 / rate
};

// 205 bins of rate / 256 Hz around the centre, labels at least 40 bins apart.
const ScaleCase kCases[] = {
    // 3203 Hz shown, steps of 1000 Hz: 0 and 4000 fall outside.
    {"Widest", 1600, 4000, {"1000", "2000", "3000"}, 102 + (1000 - 1600) * 256 / 4000.0},
    // 10 Hz wide (12.5 Hz rate): 40 bins are 1.95 Hz, so a step of 2 Hz.
    {"TenHertz", 1000, 12.5, {"996", "998", "1000", "1002", "1004"}, 102 - 4 * 256 / 12.5},
    // 2.5 Hz wide: 40 bins are 0.49 Hz, a step of 0.5 Hz with one decimal.
    {"Narrowest",
     1000.25,
     3.125,
     {"999.5", "1000.0", "1000.5", "1001.0"},
     102 + (999.5 - 1000.25) * 256 / 3.125},
    // Off-round centre in the 80 Hz width: 12.5 Hz bins of 40, step 20 Hz.
    {"Eighty", 1234.56, 100, {"1200", "1220", "1240", "1260"}, 102 + (1200 - 1234.56) * 2.56},
};

class FrequencyScaleLabelsTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(FrequencyScaleLabelsTest, LabelsRoundFrequenciesAtTheirBins) {
  const ScaleCase& c = GetParam();
  const std::vector<ScaleLabel> labels = FrequencyScaleLabels(c.centre, c.output_rate, 40);
  EXPECT_EQ(Texts(labels), c.texts);
  ASSERT_FALSE(labels.empty());
  EXPECT_NEAR(labels.front().index, c.first_index, 1e-9);
  for (const ScaleLabel& l : labels) {
    EXPECT_GE(l.index, 0);
    EXPECT_LE(l.index, 204);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, FrequencyScaleLabelsTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrequencyScaleLabels, UsesTheLocaleSeparator) {
  EXPECT_EQ(Texts(FrequencyScaleLabels(1000.25, 3.125, 40, ","))[1], "1000,0");
}

class ScalePictureTest : public testing::Test {
 protected:
  void SetUp() override { SetPictureFont(&font_); }
  void TearDown() override { SetPictureFont(nullptr); }
  QtPictureFont font_;
};

// The tick of each label is black at the label's pixel, and the text sits
// under it (horizontal) or beside it (vertical).
TEST_F(ScalePictureTest, TicksAtTheLabelsPixels) {
  const std::vector<ScaleLabel> labels = FrequencyScaleLabels(1000, 12.5, 40);
  IndexedBitmap below(205 + 40, 20, {kBlack, kWhite});
  DrawHorizontalScale(below, 20, labels);
  IndexedBitmap beside(50, 237, {kBlack, kWhite});
  DrawVerticalScale(beside, 0, labels);
  for (const ScaleLabel& l : labels) {
    const int i = static_cast<int>(std::lround(l.index));
    EXPECT_EQ(below.GetPixel(20 + i, 0), kBlack) << l.text;
    EXPECT_EQ(below.GetPixel(20 + i, 3), kBlack) << l.text;
    EXPECT_EQ(beside.GetPixel(0, 204 - i), kBlack) << l.text;
    EXPECT_EQ(beside.GetPixel(3, 204 - i), kBlack) << l.text;
    // Between two ticks the tick row stays white.
    EXPECT_EQ(below.GetPixel(20 + i + 10, 0), kWhite) << l.text;
  }
  // Some ink of the texts under the ticks.
  int inked = 0;
  for (int x = 0; x < below.Width(); ++x)
    for (int y = 6; y < below.Height(); ++y) inked += below.GetPixel(x, y) == kBlack;
  EXPECT_GT(inked, 50);
}

}  // namespace
