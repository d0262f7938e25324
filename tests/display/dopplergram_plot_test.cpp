#include "display/dopplergram_plot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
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

// Columns drawn before a retune stay at their own frequencies on the newest
// column's axis, whether the centre or the width changed; a change of gain
// alone moves nothing. The second line says which.
TEST(DopplergramPlot, ColumnsBeforeARetuneKeepTheirFrequencies) {
  struct Case {
    const char* name;
    ColumnSettings before;
    int before_row;  // the carrier's row in the dopplergram's earlier columns
    ColumnSettings after;
    int after_row;
    std::vector<int> white_rows;  // plot rows the earlier columns must leave white
    const char* note;
  };
  const char* retuned =
      "(retuned within the span: each column is drawn at its own frequencies; the title and "
      "greys are the last column's)";
  const char* changed =
      "(the settings changed within the span: the title and greys are the last column's)";
  // 4000 Hz output: bins of 15.625 Hz; the carrier at 1000 Hz.
  const Case cases[] = {
      {"centre up two bins", {1000, 4000, 0, 1}, 102, {1031.25L, 4000, 0, 1}, 104, {102}, retuned},
      {"centre down by a click", {1031.25L, 4000, 0, 1}, 104, {1000, 4000, 0, 1}, 102, {104}, retuned},
      // Narrowed four times: the earlier coarse bin spans four plot rows.
      {"narrowed", {1000, 4000, 0, 1}, 102, {1000, 1000, 0, 1}, 102, {90, 114}, retuned},
      // Widened: the earlier narrow bins fall on the one plot row they lie in.
      {"widened", {1000, 1000, 0, 1}, 102, {1000, 4000, 0, 1}, 102, {101, 103}, retuned},
      {"gain only", {1000, 4000, 0, 1}, 102, {1000, 4000, 2, 1}, 102, {101, 103}, changed},
  };
  QtPictureFont font;
  SetPictureFont(&font);
  for (const Case& c : cases) {
    IndexedBitmap picture = IndexedBitmap::DopplergramPicture();
    picture.SetBrushColor(kWhite);
    picture.FillRect(0, 0, picture.Width(), picture.Height());
    ColumnTimes columns;
    for (int x = 0; x < 20; ++x) {
      const bool before = x < 10;
      columns.Push({Start(), before ? c.before : c.after});
      picture.SetPixel(x, before ? c.before_row : c.after_row, kBlack);
    }
    const IndexedBitmap plot = DopplergramPlot(picture, columns, c.after, "Night", false, ".");
    const DopplergramPlotLayout l = GetDopplergramPlotLayout(font.TextHeight());
    for (int x = 0; x < 20; ++x) {
      EXPECT_EQ(plot.GetPixel(l.image_left + x, l.image_top + c.after_row), kBlack)
          << c.name << " column " << x;
    }
    for (int row : c.white_rows) {
      EXPECT_EQ(plot.GetPixel(l.image_left + 5, l.image_top + row), kWhite)
          << c.name << " row " << row;
    }
    EXPECT_TRUE(ShowsTextAt(plot, l.image_left, l.title_top + plot.TextHeight() + 2,
                            std::string("Night  ") + c.note))
        << c.name;
  }
  SetPictureFont(nullptr);
}

// The window's export gives the centre as its control shows it.
TEST(DopplergramPlot, TitleGivesTheCentreWithTheDecimalsAsked) {
  QtPictureFont font;
  SetPictureFont(&font);
  ColumnTimes columns;
  const ColumnSettings clicked{1636.1953125L, 4000, 0, 1};
  columns.Push({Start(), clicked});
  const DopplergramPlotLayout l = GetDopplergramPlotLayout(font.TextHeight());
  for (const auto& [decimals, centre] :
       {std::pair<std::optional<int>, const char*>{std::nullopt, "Centre 1636.1953 Hz"},
        std::pair<std::optional<int>, const char*>{2, "Centre 1636.20 Hz"}}) {
    const IndexedBitmap plot = DopplergramPlot(IndexedBitmap::DopplergramPicture(), columns,
                                               clicked, "", false, ".", {}, decimals);
    const std::string first_line =
        SpanText(columns.At(0).time, columns.Newest().time, false) + "  " + centre;
    EXPECT_TRUE(ShowsTextAt(plot, l.image_left, l.title_top, first_line)) << first_line;
  }
  SetPictureFont(nullptr);
}

}  // namespace
