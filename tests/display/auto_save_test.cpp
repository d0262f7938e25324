#include "display/auto_save.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "display/dopplergram_plot.h"
#include "tests/display/auto_save_fixture.h"
#include "tests/display/picture_text.h"

namespace {

namespace fs = std::filesystem;

TEST_F(AutoSaveTest, EveryColumnIsInExactlyOnePictureWhateverTheViewDoes) {
  const int total = 792 * 2 + 300;
  for (int n = 0; n < total; ++n) {
    DrawColumn(n);
    // The view loses its columns; the series must not.
    if (n == 500 || n == 1700) view_.Clear();
  }
  ASSERT_FALSE(auto_save_->Finish("Series"));

  const auto files = Files();
  ASSERT_EQ(files.size(), 3u);
  // Named by the time of each picture's first column: column n is at 07:00:00 + 2n s.
  EXPECT_EQ(files[0].filename(), "20261217-070000.bmp");
  EXPECT_EQ(files[1].filename(), "20261217-072624.bmp");  // column 792
  EXPECT_EQ(files[2].filename(), "20261217-075248.bmp");  // column 1584
  std::vector<int> all;
  for (const auto& file : files) {
    const auto columns = ColumnsOf(file);
    all.insert(all.end(), columns.begin(), columns.end());
  }
  ASSERT_EQ(all.size(), std::size_t(total));
  for (int n = 0; n < total; ++n) ASSERT_EQ(all[n], n) << "position " << n;

  // The pictures are annotated like Save Dopplergram's: some ink in the strip.
  QImage first(QString::fromStdString(files[0].string()));
  bool ink = false;
  for (int x = 3; x < 300; ++x) ink |= qGray(first.pixel(x, 226)) == 0;
  EXPECT_TRUE(ink);
}

// A gap in the capture marked in the view is marked in the series too, in
// the same picture as the column after it: a picture without room for both
// is written first.
TEST_F(AutoSaveTest, AGapInTheCaptureIsMarkedInThePictureOfTheColumnAfterIt) {
  const struct {
    int gap_before;             // the column the gap comes before
    std::vector<int> pictures;  // the columns each holds
    int file;                   // the picture with the gap, at x
    int x;
  } cases[] = {{10, {791, 10}, 0, 10}, {791, {791, 10}, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap_before);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    auto_save_ = std::make_unique<AutoSave>(folder_.string(), false, rx_, view_, window_, locale_);
    for (int n = 0; n < 801; ++n) {
      if (n == c.gap_before) view_.MarkGap();
      DrawColumn(n);
    }
    ASSERT_FALSE(auto_save_->Finish("Series"));
    const auto files = Files();
    ASSERT_EQ(files.size(), c.pictures.size());
    std::vector<int> all;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const QImage image(QString::fromStdString(files[i].string()));
      for (int x = 0; x < 792; ++x) {
        const bool gap = int(i) == c.file && x == c.x;
        // Dashes from the top, three pixels black, three white.
        EXPECT_EQ(qGray(image.pixel(x, 0)) == 0 && qGray(image.pixel(x, 3)) == 255 &&
                      qGray(image.pixel(x, 6)) == 0,
                  gap)
            << i << ", " << x;
        const int n = DecodeColumn(image, x);
        if (!gap && n > 0) all.push_back(n - 1);
      }
      EXPECT_EQ(int(ColumnsOf(files[i]).size()), c.pictures[i] + (int(i) == c.file)) << i;
    }
    ASSERT_EQ(all.size(), 801u);
    for (int n = 0; n < 801; ++n) ASSERT_EQ(all[std::size_t(n)], n);
  }
}

TEST_F(AutoSaveTest, MarksMatchTheViewsAcrossPictures) {
  for (int n = 0; n < 792 + 40; ++n) DrawColumn(n);
  ASSERT_FALSE(auto_save_->Finish("Series"));
  const auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  // The view has scrolled by 40: its column x shows column x + 40.
  QImage second(QString::fromStdString(files[1].string()));
  const IndexedBitmap& live = view_.Picture();
  for (int x = 0; x < 40; ++x) {
    for (int y = 206; y < 220; ++y) {
      EXPECT_EQ(qGray(second.pixel(x, y)) == 0, live.IndexAt(752 + x, y) == 0)
          << "column " << 792 + x << " row " << y;
    }
  }
}

TEST_F(AutoSaveTest, FinishWithNothingPendingWritesNothing) {
  ASSERT_FALSE(auto_save_->Finish("Series"));
  EXPECT_TRUE(Files().empty());
}

TEST_F(AutoSaveTest, AFailedWriteIsReportedAndTheSeriesGoesOn) {
  AutoSave broken((folder_ / "missing").string(), false, rx_, view_, window_, locale_);
  std::optional<std::string> failure;
  for (int n = 0; n < 792; ++n) {
    EncodeColumn(n + 1);
    view_.DrawDopplerColumn();
    failure = broken.ColumnDrawn(clock_.now, "x");
  }
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("missing"), std::string::npos) << *failure;
  EXPECT_EQ(broken.PendingColumns(), 0);
}

// A change of any setting a caption or a plot's scales depend on ends the
// picture at once; the next one starts with the first column of the new
// setting. Each caption states its own span and setting.
struct SettingChange {
  const char* name;
  void (*change)(ReceiverSettings&);
  const char* second_caption;
};

class AutoSaveSettingChangeTest : public AutoSaveTest,
                                  public testing::WithParamInterface<SettingChange> {};

TEST_P(AutoSaveSettingChangeTest, EndsThePictureAndTheNextStartsWithTheChangedColumn) {
  for (int n = 0; n < 150; ++n) {
    if (n == 100) GetParam().change(Settings());
    DrawColumn(n);
  }
  ASSERT_FALSE(auto_save_->Finish("Series"));

  const auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  // Column n is at 07:00:00 + 2n s: the change came with column 100, 07:03:20.
  EXPECT_EQ(files[0].filename(), "20261217-070000.bmp");
  EXPECT_EQ(files[1].filename(), "20261217-070320.bmp");
  std::vector<int> first = ColumnsOf(files[0]);
  std::vector<int> second = ColumnsOf(files[1]);
  ASSERT_EQ(first.size(), 100u);
  ASSERT_EQ(second.size(), 50u);
  for (int n = 0; n < 100; ++n) EXPECT_EQ(first[n], n);
  for (int n = 0; n < 50; ++n) EXPECT_EQ(second[n], 100 + n);

  const QImage first_image(QString::fromStdString(files[0].string()));
  const QImage second_image(QString::fromStdString(files[1].string()));
  EXPECT_TRUE(ShowsTextAt(first_image, 3, 220,
                          "17/12/2026 07:00:00 to 07:03:18  Centre 1600.00 Hz  Width 3200 Hz  "
                          "Series"));
  EXPECT_TRUE(ShowsTextAt(second_image, 3, 220, GetParam().second_caption));
}

const SettingChange kSettingChanges[] = {
    {"Centre", [](ReceiverSettings& s) { s.CentreFreq = 1000.25L; },
     "17/12/2026 07:03:20 to 07:04:58  Centre 1000.25 Hz  Width 3200 Hz  Series"},
    {"Width", [](ReceiverSettings& s) { s.OutputRate = 2000; },
     "17/12/2026 07:03:20 to 07:04:58  Centre 1600.00 Hz  Width 1600 Hz  Series"},
    {"Gain", [](ReceiverSettings& s) { s.Gain = 2; },
     "17/12/2026 07:03:20 to 07:04:58  Centre 1600.00 Hz  Width 3200 Hz  Series"},
    {"Interval", [](ReceiverSettings& s) { s.Interval = 3; },
     "17/12/2026 07:03:20 to 07:04:58  Centre 1600.00 Hz  Width 3200 Hz  Series"},
};

INSTANTIATE_TEST_SUITE_P(Settings, AutoSaveSettingChangeTest, testing::ValuesIn(kSettingChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A span across midnight names the second date too.
TEST_F(AutoSaveTest, CaptionOfASpanOverMidnightGivesBothDates) {
  clock_.now = At(23, 59, 59);
  view_.DrawDopplerColumn();
  ASSERT_FALSE(auto_save_->ColumnDrawn(At(23, 59, 59), "Night"));
  LocalTime next = At(0, 0, 1);
  next.day = 18;
  clock_.now = next;
  view_.DrawDopplerColumn();
  ASSERT_FALSE(auto_save_->ColumnDrawn(next, "Night"));
  ASSERT_FALSE(auto_save_->Finish("Night"));
  const auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(ShowsTextAt(QImage(QString::fromStdString(files[0].string())), 3, 220,
                          "17/12/2026 23:59:59 to 18/12/2026 00:00:01  Centre 1600.00 Hz  "
                          "Width 3200 Hz  Night"));
}

// With plots, each picture has one beside it under the same stem, also when
// the picture had to take another name; nothing standing there is touched.
TEST_F(AutoSaveTest, PlotsGoBesideTheirPicturesUnderTheSameStem) {
  auto_save_->WritePlots(false);
  std::ofstream(folder_ / "20261217-070000-plot.png") << "earlier";
  for (int n = 0; n < 792 + 10; ++n) DrawColumn(n);
  ASSERT_FALSE(auto_save_->Finish("Series"));

  std::vector<std::string> names;
  for (const auto& file : Files()) names.push_back(file.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"20261217-070000-2-plot.png", "20261217-070000-2.bmp",
                                             "20261217-070000-plot.png", "20261217-072624-plot.png",
                                             "20261217-072624.bmp"}));
  std::ifstream earlier(folder_ / "20261217-070000-plot.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");

  const DopplergramPlotLayout layout = GetDopplergramPlotLayout(view_.Picture().TextHeight());
  for (const char* name : {"20261217-070000-2-plot.png", "20261217-072624-plot.png"}) {
    SCOPED_TRACE(name);
    const QImage plot(QString::fromStdString((folder_ / name).string()));
    ASSERT_EQ(plot.size(), QSize(layout.width, layout.height));
  }
  // The second plot's picture holds columns 792..801: its title says so.
  const QImage second(QString::fromStdString((folder_ / "20261217-072624-plot.png").string()));
  EXPECT_TRUE(ShowsTextAt(second, layout.image_left, layout.title_top,
                          "2026-12-17 07:26:24 to 07:26:42 local  Centre 1600.00 Hz  Width "
                          "3200 Hz  Interval 1 (0.032 s)  Gain 0 dB"));
}

TEST(AutoSaveName, DateAndTimeOfTheFirstColumn) {
  EXPECT_EQ(AutoSaveName(At(7, 5, 9, 999)), "20261217-070509");
}

}  // namespace
