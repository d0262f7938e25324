#include "display/time_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture/qt_picture_font.h"
#include "tests/display/picture_text.h"

namespace {

LocalTime Time(int day, int hour, int minute, int second = 0, int millisecond = 0,
               int utc_offset_seconds = 0) {
  LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.millisecond = millisecond;
  t.utc_offset_seconds = utc_offset_seconds;
  return t;
}

// count columns every `every_ms` from start, drawn with this interval.
ColumnTimes Columns(const LocalTime& start, std::int64_t every_ms, int count,
                    std::uint32_t interval = 40) {
  ColumnTimes columns;
  const std::int64_t first = WallMilliseconds(start);
  for (int i = 0; i < count; ++i) {
    LocalTime t = FromWallMilliseconds(first + i * every_ms);
    t.utc_offset_seconds = start.utc_offset_seconds;
    columns.Push({t, {1000, 12.5, 0, interval}});
  }
  return columns;
}

class TimeStripTest : public testing::Test {
 protected:
  void SetUp() override { SetPictureFont(&font_); }
  void TearDown() override { SetPictureFont(nullptr); }
  int MinSpacing() const { return 2 * font_.TextWidth("00:00"); }
  QtPictureFont font_;
};

TEST(ColumnTimes, FollowsThePictureAsItFillsScrollsAndClears) {
  ColumnTimes columns;
  const LocalTime start = Time(17, 7, 0);
  for (int i = 0; i < ColumnTimes::kCapacity + 8; ++i) {
    columns.Push({FromWallMilliseconds(WallMilliseconds(start) + i * 1000), {1000, 100, 0, 40}});
  }
  ASSERT_EQ(columns.Size(), ColumnTimes::kCapacity);
  // The picture scrolled eight times: its column 0 is the ninth drawn.
  EXPECT_EQ(columns.At(0).time.second, 8);
  EXPECT_EQ(columns.BeforeFirst()->second, 7);
  EXPECT_EQ(WallMilliseconds(columns.Newest().time) - WallMilliseconds(start),
            (ColumnTimes::kCapacity + 7) * 1000);
  EXPECT_TRUE(columns.SettingsUniform());

  const LocalTime last = columns.Newest().time;
  columns.Clear();
  EXPECT_TRUE(columns.Empty());
  EXPECT_EQ(WallMilliseconds(*columns.BeforeFirst()), WallMilliseconds(last));

  columns.Push({Time(17, 8, 0), {1000, 100, 0, 40}});
  columns.Push({Time(17, 8, 1), {1000, 50, 0, 80}});
  EXPECT_FALSE(columns.SettingsUniform());
}

TEST(WallMilliseconds, CountsFrom1970ThroughDaysAndBack) {
  EXPECT_EQ(WallMilliseconds(Time(17, 0, 0)) - WallMilliseconds(Time(16, 23, 59, 59, 999)), 1);
  const LocalTime t = Time(31, 23, 59, 58, 123);
  const LocalTime back = FromWallMilliseconds(WallMilliseconds(t) + 2000);
  EXPECT_EQ(back.year, 2027);
  EXPECT_EQ(back.month, 1);
  EXPECT_EQ(back.day, 1);
  EXPECT_EQ(back.second, 0);
  EXPECT_EQ(back.millisecond, 123);
  EXPECT_EQ(PeriodNumber(-1, 600'000), -1);
  EXPECT_EQ(PeriodNumber(599'999, 600'000), 0);
}

struct MarksCase {
  const char* name;
  LocalTime start;
  std::int64_t every_ms;
  int count;
  bool utc;
  std::vector<int> columns;
  std::vector<std::string> texts;
};

// Marks at the first column of each period; the period the shortest whose
// marks lie two label widths (about 64 columns) apart on average.
const MarksCase kMarksCases[] = {
    // A column a tick (32 ms): 25 s shown, minute marks.
    {"EveryTickMinutes", Time(17, 6, 59, 50), 32, 792, false, {313}, {"07:00"}},
    // 1.28 s a column (the narrow widths' own interval): minutes would be 47
    // columns apart, so ten minutes; 07:00:00 falls after column 234.4.
    {"NarrowWidthsTenMinutes", Time(17, 6, 55), 1280, 792, false, {235, 704}, {"07:00", "07:10"}},
    // 10.24 s a column: ten-minute marks 58.6 columns apart are too close.
    {"LongIntervalHours",
     Time(17, 6, 50),
     10240,
     792,
     false,
     {59, 411, 762},
     {"07:00", "08:00", "09:00"}},
    // 81.92 s a column: hours are 44 columns apart, so every two hours, and
    // the day changes on the way.
    {"VeryLongIntervalTwoHours",
     Time(16, 21, 0),
     81920,
     230,
     false,
     {44, 132, 220},
     {"22:00", "00:00", "02:00"}},
    // Local 07:55 at UTC+1 is 06:55 UTC: the same columns, UTC labels.
    {"Utc", Time(17, 7, 55, 0, 0, 3600), 1280, 792, true, {235, 704}, {"07:00", "07:10"}},
    // At UTC+5:30 local hours turn half an hour after the UTC ones.
    {"HalfHourZoneLocal",
     Time(17, 12, 20, 0, 0, 19800),
     10240,
     792,
     false,
     {235, 586},
     {"13:00", "14:00"}},
    {"HalfHourZoneUtc",
     Time(17, 12, 20, 0, 0, 19800),
     10240,
     792,
     true,
     {59, 411, 762},
     {"07:00", "08:00", "09:00"}},
};

class TimeStripMarksTest : public TimeStripTest, public testing::WithParamInterface<MarksCase> {};

TEST_P(TimeStripMarksTest, MarksTheTurnOfEachPeriod) {
  const MarksCase& c = GetParam();
  std::vector<int> marked;
  std::vector<std::string> texts;
  for (const TimeMark& m :
       TimeStripMarks(Columns(c.start, c.every_ms, c.count), c.utc, MinSpacing())) {
    marked.push_back(m.column);
    texts.push_back(m.text);
  }
  EXPECT_EQ(marked, c.columns);
  EXPECT_EQ(texts, c.texts);
}

INSTANTIATE_TEST_SUITE_P(Spacings, TimeStripMarksTest, testing::ValuesIn(kMarksCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeStripTest, TheColumnBeforeTheFirstDecidesColumnZero) {
  ColumnTimes columns = Columns(Time(17, 6, 59, 40), 1280, 10);
  columns.Clear();
  // The first column after a clear is compared with the last one before.
  columns.Push({Time(17, 7, 0, 5), {1000, 12.5, 0, 40}});
  const std::vector<TimeMark> marks = TimeStripMarks(columns, false, MinSpacing());
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].column, 0);
  EXPECT_EQ(marks[0].text, "07:00");
  // A first column ever has nothing to compare with.
  ColumnTimes fresh;
  fresh.Push({Time(17, 7, 0, 5), {1000, 12.5, 0, 40}});
  EXPECT_TRUE(TimeStripMarks(fresh, false, MinSpacing()).empty());
}

// Each mark's tick at its column and its label centred under it, read back
// from the strip; the zone at the right end.
TEST_F(TimeStripTest, DrawsTicksAndLabelsAtTheirColumns) {
  constexpr int kLeft = 3;
  for (bool utc : {false, true}) {
    const ColumnTimes columns = Columns(Time(17, 7, 55, 0, 0, 3600), 1280, ColumnTimes::kCapacity);
    IndexedBitmap strip(kLeft + ColumnTimes::kCapacity + 50, 20, {kBlack, kWhite});
    DrawTimeStrip(strip, kLeft, columns, utc);
    const std::vector<TimeMark> marks = TimeStripMarks(columns, utc, MinSpacing());
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].text, utc ? "07:00" : "08:00");
    for (const TimeMark& m : marks) {
      const int x = kLeft + m.column;
      for (int y = 0; y < 4; ++y) EXPECT_EQ(strip.GetPixel(x, y), kBlack) << m.text;
      EXPECT_EQ(strip.GetPixel(x - 1, 0), kWhite) << m.text;
      EXPECT_TRUE(ShowsTextAt(strip, x - strip.TextWidth(m.text) / 2, 5, m.text)) << m.text;
    }
    const char* zone = utc ? "UTC" : "local";
    EXPECT_TRUE(ShowsTextAt(strip, strip.Width() - strip.TextWidth(zone) - 2, 5, zone));
  }
}

// After a pause two marks can come a few columns apart: both ticks show, the
// second label would overlap the first and is left out.
TEST_F(TimeStripTest, LabelsThatWouldOverlapAreLeftOut) {
  // 07:00:00.000 exactly at column 395.
  ColumnTimes columns = Columns(Time(17, 6, 51, 34, 400), 1280, 400);
  const LocalTime resumed = Time(17, 7, 10, 5);
  for (int i = 0; i < 392; ++i) {
    columns.Push({FromWallMilliseconds(WallMilliseconds(resumed) + i * 1280), {1000, 12.5, 0, 40}});
  }
  const std::vector<TimeMark> marks = TimeStripMarks(columns, false, MinSpacing());
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].column, 395);
  EXPECT_EQ(marks[1].column, 400);
  IndexedBitmap strip(ColumnTimes::kCapacity + 50, 20, {kBlack, kWhite});
  DrawTimeStrip(strip, 0, columns, false);
  for (const TimeMark& m : marks) EXPECT_EQ(strip.GetPixel(m.column, 2), kBlack) << m.text;
  EXPECT_TRUE(ShowsTextAt(strip, 395 - strip.TextWidth("07:00") / 2, 5, "07:00"));
  EXPECT_FALSE(ShowsTextAt(strip, 400 - strip.TextWidth("07:10") / 2, 5, "07:10"));
}

// Under the window's dopplergram a minute mark near either end is labelled
// whole, moved inside the strip; an hour mark gets its one label. The
// plots' strip leaves such labels out, as before.
TEST_F(TimeStripTest, WindowLabelsEveryMinuteMarkWholeAtTheEnds) {
  struct Case {
    const char* name;
    LocalTime start;  // columns 32 ms apart, as at the widest scan
    int column;       // of the minute mark
    const char* text;
  };
  const Case cases[] = {
      {"at the left edge", Time(17, 7, 0, 59, 904), 3, "07:01"},
      {"at column 0's neighbour", Time(17, 22, 59, 59, 968), 1, "23:00"},
      {"near the right end", Time(17, 7, 0, 34, 880), 785, "07:01"},
  };
  for (const Case& c : cases) {
    const ColumnTimes columns = Columns(c.start, 32, ColumnTimes::kCapacity, 1);
    IndexedBitmap strip(ColumnTimes::kCapacity + 58, 20, {kBlack, kWhite});
    std::vector<TimeMark> marks;
    DrawTimeStrip(strip, 0, columns, false, marks, StripLabels::kEveryMinuteInside);
    ASSERT_EQ(marks.size(), 1u) << c.name;
    EXPECT_EQ(marks[0].column, c.column) << c.name;
    EXPECT_EQ(marks[0].text, c.text) << c.name;
    const int width = strip.TextWidth(c.text);
    const int zone_left = strip.Width() - strip.TextWidth("local") - 2;
    const int left = std::clamp(c.column - width / 2, 0, zone_left - 6 - width);
    EXPECT_TRUE(ShowsTextAt(strip, left, 5, c.text)) << c.name;

    DrawTimeStrip(strip, 0, columns, false);
    EXPECT_EQ(ShowsTextAt(strip, c.column - width / 2, 5, c.text), left == c.column - width / 2)
        << c.name;
  }
}

}  // namespace

namespace {

// An echo's mark goes under the first column of its time or later, and
// only while that column is on screen; times are compared in UTC, whatever
// the columns' zone.
TEST(EchoColumn, IsTheFirstColumnOfTheEchosTimeOrLaterWhileOnScreen) {
  // A column a second from 07:00:00 local at UTC+1, the strip scrolled by 8.
  const LocalTime start = Time(17, 7, 0, 0, 0, 3600);
  const ColumnTimes columns = Columns(start, 1000, ColumnTimes::kCapacity + 8);
  const std::int64_t first_utc = WallMilliseconds(start) - 3600 * 1000 + 8 * 1000;
  struct Case {
    std::int64_t ms;  // from the first column's UTC time
    int column;
  };
  const Case cases[] = {
      {0, 0},          {1, 1},        {999, 1},  {1000, 1},
      {-1, 0},         {-999, 0},     {-1000, -1}, {-5000, -1},
      {(ColumnTimes::kCapacity - 1) * 1000, ColumnTimes::kCapacity - 1},
      {(ColumnTimes::kCapacity - 1) * 1000 + 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EchoColumn(columns, first_utc + c.ms), c.column) << c.ms;
  }
  EXPECT_EQ(EchoColumn(ColumnTimes(), first_utc), -1);
}

TEST(CountedEchoes, KeepsTheLatestInOrderOnceFull) {
  CountedEchoes echoes;
  for (int i = 0; i < CountedEchoes::kCapacity + 3; ++i) echoes.Add(i);
  ASSERT_EQ(echoes.Size(), CountedEchoes::kCapacity);
  EXPECT_EQ(echoes.Total(), CountedEchoes::kCapacity + 3);
  EXPECT_EQ(echoes.At(0), 3);
  EXPECT_EQ(echoes.At(CountedEchoes::kCapacity - 1), CountedEchoes::kCapacity + 2);
}

TEST_F(TimeStripTest, EchoMarksRiseFromTheBottomUnderTheirColumnsAlone) {
  const ColumnTimes columns = Columns(Time(17, 7, 0), 1000, 100);
  IndexedBitmap strip(160, 20, {kBlack, kWhite, kEchoMarkColour});
  DrawTimeStrip(strip, 30, columns, true);
  const IndexedBitmap plain = strip;
  CountedEchoes echoes;
  const std::int64_t first = WallMilliseconds(Time(17, 7, 0));
  echoes.Add(first + 10 * 1000);
  echoes.Add(first + 200 * 1000);  // not yet in a column
  DrawEchoMarks(strip, 30, columns, echoes);
  for (int x = 0; x < strip.Width(); ++x) {
    for (int y = 0; y < strip.Height(); ++y) {
      const bool mark = x == 40 && y >= 16;
      EXPECT_EQ(strip.GetPixel(x, y), mark ? kEchoMarkColour : plain.GetPixel(x, y))
          << x << "," << y;
    }
  }
}

}  // namespace
