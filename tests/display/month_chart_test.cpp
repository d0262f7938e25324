// The month chart as its PNG file holds it: each cell in the colour of its
// count's step, grey where the hour was not observed, and a title naming the
// station, the month and its total.
#include "display/month_chart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "picture/picture_file.h"
#include "picture/qt_picture_font.h"
#include "tests/display/picture_text.h"

namespace {

namespace fs = std::filesystem;

class MonthChartFile : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPictureFont(&font_);
    char name[] = "/tmp/venno-chart-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override {
    SetPictureFont(nullptr);
    fs::remove_all(folder_);
  }

  // The chart written as the counts files write it, read back.
  QImage Written(const MonthTable& table, const StationSettings& station) {
    const std::string path = (folder_ / "XX1_022027.png").string();
    EXPECT_EQ(WritePictureFile(MonthChart(table, station), path, LinkAtName::Replace),
              std::nullopt);
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  }

  static Rgb At(const QImage& image, int day, int hour) {
    const ChartPoint middle = MonthChartCellMiddle(day, hour);
    return image.pixel(middle.x, middle.y) & 0xFFFFFF;
  }

  QtPictureFont font_;
  fs::path folder_;
};

// February 2027, 28 days, observed from the 2nd on; its busiest hour has 40
// meteors, so each of the eight steps spans 5.
MonthTable February() {
  MonthTable table;
  table.year = 2027;
  table.month = 2;
  table.days = 28;
  for (int day = 2; day <= 28; ++day) table.hours[std::size_t(day - 1)].fill(0);
  table.hours[1][0] = 1;    // step 1
  table.hours[1][1] = 5;    // still step 1
  table.hours[1][2] = 6;    // step 2
  table.hours[9][12] = 23;  // step 5
  table.hours[27][23] = 40; // step 8
  return table;
}

TEST_F(MonthChartFile, EachCellHasTheColourOfItsCountsStepAndAnUnobservedHourIsGrey) {
  const QImage chart = Written(February(), StationSettings());
  ASSERT_FALSE(chart.isNull());
  ASSERT_EQ(MonthChartStep(40), 5);
  struct Cell {
    int day;
    int hour;
    Rgb colour;
  };
  const Cell cells[] = {
      {2, 0, kMonthChartColours[0]},   {2, 1, kMonthChartColours[0]},
      {2, 2, kMonthChartColours[1]},   {10, 12, kMonthChartColours[4]},
      {28, 23, kMonthChartColours[7]}, {2, 3, kWhite},
      {1, 0, kNotObservedColour},      {1, 23, kNotObservedColour},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(At(chart, c.day, c.hour), c.colour) << "day " << c.day << " hour " << c.hour;
  }
}

TEST_F(MonthChartFile, TheTitleNamesTheStationTheMonthAndItsTotal) {
  StationSettings station;
  station.code = "XX1";
  station.observer = "A. Tester";
  station.city = "Testville";
  const MonthTable table = February();
  const std::array<std::string, 2> title = MonthChartTitle(table, station);
  EXPECT_EQ(title[0], "XX1  A. Tester  Testville");
  EXPECT_EQ(title[1], "February 2027  75 meteors  hours in UTC");
  const QImage chart = Written(table, station);
  for (int line = 0; line < 2; ++line) {
    const ChartPoint at = MonthChartTitleAt(line);
    EXPECT_TRUE(ShowsTextAt(chart, at.x, at.y, title[std::size_t(line)])) << title[line];
  }
  // A station without a code is still named, by the program.
  EXPECT_EQ(MonthChartTitle(table, StationSettings())[0], "Vennoscope");
}

}  // namespace
