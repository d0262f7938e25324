#include "display/dopplergram_plot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "display/frequency_scale.h"
#include "display/plot_texts.h"
#include "display/time_strip.h"
#include "dsp/spectrum_analyser.h"
#include "picture/picture_file.h"
#include "picture/qt_picture_font.h"
#include "tests/display/picture_text.h"

namespace {

struct PlotCase {
  const char* name;
  Extended centre;
  Extended output_rate;
};

// A few widths, on round and odd centres.
const PlotCase kCases[] = {
    {"Widest", 1600, 4000},
    {"EightyHertz", 1234.56, 100},
    {"TenHertz", 1000, 12.5},
    {"Narrowest", 1000.25, 3.125},
};

LocalTime Start() {
  LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 17;
  t.hour = 6;
  t.minute = 55;
  return t;
}

class DopplergramPlotTest : public testing::TestWithParam<PlotCase> {
 protected:
  void SetUp() override {
    SetPictureFont(&font_);
    settings_ = {GetParam().centre, GetParam().output_rate, 1, 40};
    const std::int64_t start = WallMilliseconds(Start());
    for (int x = 0; x < ColumnTimes::kCapacity; ++x) {
      columns_.Push({FromWallMilliseconds(start + x * 1280), settings_});
      // A faint background and a black track rising by 40 rows.
      for (int y = 0; y < kDisplayBins; ++y) picture_.SetPixel(x, y, Grey(200 + (x + y) % 50));
      picture_.SetPixel(x, TrackRow(x), kBlack);
    }
  }
  void TearDown() override { SetPictureFont(nullptr); }

  static int TrackRow(int x) { return 150 - x * 40 / ColumnTimes::kCapacity; }

  QtPictureFont font_;
  IndexedBitmap picture_ = IndexedBitmap::DopplergramPicture();
  ColumnTimes columns_;
  ColumnSettings settings_;
};

TEST_P(DopplergramPlotTest, ShowsThePictureWithItsScalesAndTitle) {
  const IndexedBitmap plot = DopplergramPlot(picture_, columns_, settings_, "Test run", false, ".");
  const DopplergramPlotLayout l = GetDopplergramPlotLayout(font_.TextHeight());
  ASSERT_EQ(plot.Width(), l.width);
  ASSERT_EQ(plot.Height(), l.height);
  const int text_height = plot.TextHeight();

  // The spectrum rows unchanged, in a black frame.
  for (int y = 0; y < kDisplayBins; ++y)
    for (int x = 0; x < ColumnTimes::kCapacity; ++x)
      ASSERT_EQ(plot.GetPixel(l.image_left + x, l.image_top + y), picture_.GetPixel(x, y))
          << x << "," << y;
  for (int y = l.image_top - 1; y <= l.image_top + kDisplayBins; ++y) {
    EXPECT_EQ(plot.GetPixel(l.image_left - 1, y), kBlack);
    EXPECT_EQ(plot.GetPixel(l.scale_left - 1, y), kBlack);
  }

  // Each frequency label beside its row, the tick on the row.
  int labelled = 0;
  for (const ScaleLabel& label :
       FrequencyScaleLabels(settings_.centre, settings_.output_rate, 32)) {
    const int y = l.image_top + kDisplayBins - 1 - int(std::lround(label.index));
    if (y - text_height / 2 < l.image_top || y + text_height / 2 >= l.time_top) continue;
    EXPECT_EQ(plot.GetPixel(l.scale_left + 2, y), kBlack) << label.text;
    EXPECT_TRUE(ShowsTextAt(plot, l.scale_left + 6, y - text_height / 2, label.text)) << label.text;
    ++labelled;
  }
  EXPECT_GE(labelled, 4);

  // Ten-minute labels under their columns: 07:00 and 07:10.
  const std::vector<TimeMark> marks = TimeStripMarks(columns_, false, 2 * plot.TextWidth("00:00"));
  ASSERT_EQ(marks.size(), 2u);
  for (const TimeMark& m : marks) {
    EXPECT_TRUE(ShowsTextAt(plot, l.image_left + m.column - plot.TextWidth(m.text) / 2,
                            l.time_top + 5, m.text))
        << m.text;
  }

  // The grey bar: black at the top, white at the bottom; at gain 1 (10 dB)
  // white is -10 dB and the labels run -10, 0, ... 40.
  const int bottom = l.image_top + kDisplayBins - 1;
  EXPECT_EQ(plot.GetPixel(l.bar_left + 5, l.image_top), kBlack);
  EXPECT_EQ(plot.GetPixel(l.bar_left + 5, bottom), kWhite);
  const int labels_left = l.bar_left + l.bar_width + 6;
  EXPECT_TRUE(ShowsTextAt(plot, labels_left, bottom - text_height / 2, "-10"));
  // 40 dB is grey level (4 + 1) * 42.7 = 213.5 of 255.
  EXPECT_TRUE(ShowsTextAt(plot, labels_left,
                          bottom - int(std::lround(213.5 * 204 / 255)) - text_height / 2, "40"));

  const std::string first_line = SpanText(columns_.At(0).time, columns_.Newest().time, false) +
                                 "  " + SettingsText(settings_, ".");
  EXPECT_TRUE(ShowsTextAt(plot, l.image_left, l.title_top, first_line)) << first_line;
  EXPECT_TRUE(ShowsTextAt(plot, l.image_left, l.title_top + text_height + 2, "Test run"));
}

INSTANTIATE_TEST_SUITE_P(Widths, DopplergramPlotTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DopplergramPlotTest, ReadsBackFromItsPngFile) {
  const IndexedBitmap plot = DopplergramPlot(picture_, columns_, settings_, "", true, ".");
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("venno-plot-" + std::string(GetParam().name) + ".png");
  ASSERT_FALSE(WritePictureFile(plot, path.string()));
  const QImage image(QString::fromStdString(path.string()));
  std::filesystem::remove(path);
  ASSERT_FALSE(image.isNull());
  const DopplergramPlotLayout l = GetDopplergramPlotLayout(font_.TextHeight());
  EXPECT_EQ(image.width(), l.width);
  EXPECT_EQ(image.height(), l.height);
  // The track where it was drawn, the frame around it.
  for (int x : {0, 100, 400, 791}) {
    EXPECT_EQ(image.pixel(l.image_left + x, l.image_top + TrackRow(x)) & 0xFFFFFF, 0u) << x;
    EXPECT_NE(image.pixel(l.image_left + x, l.image_top + TrackRow(x) + 3) & 0xFFFFFF, 0u) << x;
  }
  EXPECT_EQ(image.pixel(l.image_left + 300, l.image_top - 1) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.pixel(l.image_left + 300, l.time_top - 1) & 0xFFFFFF, 0u);
  // Times in UTC: the title and the strip say so.
  EXPECT_TRUE(ShowsTextAt(image, l.image_left, l.title_top,
                          SpanText(columns_.At(0).time, columns_.Newest().time, true)));
}

TEST(DopplergramPlot, SaysWhenTheSettingsChangedWithinTheSpan) {
  QtPictureFont font;
  SetPictureFont(&font);
  ColumnTimes columns;
  columns.Push({Start(), {1000, 12.5, 0, 40}});
  columns.Push({Start(), {1000, 6.25, 0, 80}});
  const IndexedBitmap plot = DopplergramPlot(IndexedBitmap::DopplergramPicture(), columns,
                                             {1000, 6.25, 0, 80}, "Night", false, ".");
  const DopplergramPlotLayout l = GetDopplergramPlotLayout(font.TextHeight());
  EXPECT_TRUE(ShowsTextAt(plot, l.image_left, l.title_top + plot.TextHeight() + 2,
                          "Night  (the settings changed within the span: the scales are those of "
                          "the last column)"));
  SetPictureFont(nullptr);
}

}  // namespace
