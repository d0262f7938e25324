/*
 * Exercises a DopplergramView against a faked receiver, window and clock, checking both the pixels
 * it paints and what it tells the window. A test sets levels, settings and the clock, draws
 * columns, then reads the picture back and compares it with greys and marks worked out
 * independently. State carries from one column to the next: the column position, the last column's
 * time and the record of columns shown, so tests place these before drawing. The last part saves
 * pictures to a folder of their own and reads the files back, and checks which keys the title box
 * takes.
 */
#include "display/dopplergram_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "display/column_levels.h"
#include "tests/display/display_fakes.h"

namespace {

// Columns 0 to 791 take data; the separator line reaches one further, to 792, and column 793 stays
// outside everything the view draws.
constexpr int kWidth = 794;
// Rows 0 to 204 hold the spectrum, 205 the separator, 206 to 219 the time strip and 220 to 236 the
// annotation strip. The row numbers written out in the tests below follow from this.
constexpr int kHeight = 237;

// Starts each test with a cleared picture and a last column time equal to the clock, so a first
// column drawn without moving the clock turns no minute and gets no mark.
class DopplergramViewTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    view_.SetLastColumnTime(TimeOfDay(clock_.now));
    // The clearing counts as one change of the dopplergram at the window, which tests counting
    // changes must include.
    view_.StartupClear();
  }

  // This is the live picture, not a snapshot: a test that compares across a draw has to copy it
  // first.
  const IndexedBitmap& Picture() const { return view_.Picture(); }

  // One column at `now`, the previous one having been drawn at `last`.
  void DrawAt(const LocalTime& last, const LocalTime& now) {
    // Drawing overwrites the last column time, so it is set anew here; each call then turns
    // exactly the minutes between its own two times, whatever was drawn before.
    view_.SetLastColumnTime(TimeOfDay(last));
    clock_.now = now;
    view_.DrawDopplerColumn();
  }

  // Every pixel a different-looking grey, so that any move shows.
  void FillWithPattern() {
    // Neighbours differ by 7 along a row and by 13 down a column, modulo 256, so a shift of one
    // pixel either way changes every grey it moves.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) view_.Picture().SetPixel(x, y, Grey((x * 7 + y * 13) % 256));
  }

  std::string Text(DisplayControl control) const { return window_.Text(control); }

  DopplergramView view_{rx_, window_, clock_, locale_};
};

// A level and a gain in the same unit, where 1 stands for 10 dB, and the grey their sum must give.
struct GreyCase {
  Extended level;
  Extended gain;
  int grey;
};

// GoogleTest finds this by argument-dependent lookup to describe a failing case, so it has to stay
// in the namespace of its type.
void PrintTo(const GreyCase& c, std::ostream* os) {
  *os << "P " << double(c.level) << ", gain " << double(c.gain) << " -> grey " << c.grey;
}

class DopplergramGreyTest : public DopplergramViewTest,
                            public testing::WithParamInterface<GreyCase> {};

// Bin 60 belongs on row 204 - 60 = 144. The row above it and the column to its right must stay
// white, which shows that one level colours one pixel only.
TEST_P(DopplergramGreyTest, LevelPlusGainSetsTheGreyOfItsRow) {
  const GreyCase& c = GetParam();
  constexpr int kBin = 60;
  Settings().Gain = c.gain;
  SetLevel(kBin, c.level);
  view_.DrawDopplerColumn();
  EXPECT_EQ(Picture().GetPixel(0, 204 - kBin), Grey(c.grey));
  EXPECT_EQ(Picture().GetPixel(0, 204 - kBin - 1), kWhite);
  EXPECT_EQ(Picture().GetPixel(1, 204 - kBin), kWhite);
  EXPECT_EQ(view_.ColumnX(), 1);
}

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();

// The grey is 255 less the rounded value of 42.7 times level plus gain, held within 0 to 255.
// Level 7 with gain -6 acts as level 1 and gives 255 - 43 = 212; 5.972 gives 255.004, which is the
// first full black here. NaN must come out white, like a level of minus infinity.
INSTANTIATE_TEST_SUITE_P(
    Levels, DopplergramGreyTest,
    testing::Values(GreyCase{-999, 0, 255}, GreyCase{0, 0, 255}, GreyCase{-0.5L, 0, 255},
                    GreyCase{1, 0, 212},  // level 42.7 -> 43
                    GreyCase{3, 0, 127},  // level 128.1 -> 128
                    GreyCase{2, 1, 127}, GreyCase{7, -6, 212},
                    GreyCase{5.96L, 0, 1},  // level 254.49 stays short of black
                    GreyCase{5.972L, 0, 0}, GreyCase{40, 0, 0}, GreyCase{kInfinity, 0, 0},
                    GreyCase{-kInfinity, 0, 255}, GreyCase{kNaN, 0, 255}));

TEST_F(DopplergramViewTest, DisplayIndexIsDrawnUpsideDownInItsColumn) {
  // Makes the grey level exactly i + 25, so bin 0 is grey 230 and bin 204 is grey 26: each bin has
  // a grey of its own and a swapped or shifted row cannot pass.
  for (int i = 0; i < kDisplayBins; ++i) SetLevel(i, Extended(i + 25) / 42.7L);
  view_.SetColumnX(300);
  view_.DrawDopplerColumn();
  for (int i = 0; i < kDisplayBins; ++i)
    ASSERT_EQ(Picture().GetPixel(300, 204 - i), Grey(230 - i)) << i;
  EXPECT_EQ(view_.ColumnX(), 301);
  EXPECT_EQ(window_.dopplergram_changes, 2);  // the clearing and the column
}

TEST_F(DopplergramViewTest, ColumnPaintsSeparatorAndTimeStripButNotTheAnnotationStrip) {
  // Paints the strips grey beforehand in the column and both its neighbours, so that every pixel
  // the draw touches, and every one it leaves alone, can be told apart.
  for (int x = 9; x <= 11; ++x)
    for (int y = 205; y < kHeight; ++y) view_.Picture().SetPixel(x, y, Grey(77));
  view_.SetColumnX(10);
  view_.DrawDopplerColumn();  // the same time as the column before: no mark
  EXPECT_EQ(Picture().GetPixel(10, 205), kBlack);
  for (int y = 206; y < 220; ++y) EXPECT_EQ(Picture().GetPixel(10, y), kWhite) << y;
  for (int y = 220; y < kHeight; ++y) EXPECT_EQ(Picture().GetPixel(10, y), Grey(77)) << y;
  for (int x : {9, 11})
    for (int y = 205; y < kHeight; ++y)
      ASSERT_EQ(Picture().GetPixel(x, y), Grey(77)) << x << "," << y;
}

// The row below the last black one of a mark starting at row 206.
struct MarkCase {
  // The ends are exclusive: 210 means rows 206 to 209 are black, and 206 means no mark at all.
  std::uint32_t interval;
  int minute_end;
  int ten_minute_end;
  int hour_end;
};

void PrintTo(const MarkCase& c, std::ostream* os) {
  *os << "interval " << c.interval;
}

class DopplergramMarkTest : public DopplergramViewTest,
                            public testing::WithParamInterface<MarkCase> {};

// A turn is found by comparing the last column's time with the present one, and the longest mark
// that applies is drawn. The interval only decides whether minute and ten-minute turns are shown;
// the hour is marked at each interval tried.
TEST_P(DopplergramMarkTest, IntervalChoosesWhichTurnsAreMarked) {
  const MarkCase& c = GetParam();
  Settings().Interval = c.interval;
  struct Turn {
    const char* name;
    LocalTime last, now;
    int end;
    int x;
  } const turns[] = {
      {"none", At(7, 4, 0, 0), At(7, 4, 59, 999), 206, 100},
      {"none after an exact hour", At(7, 0, 0, 0), At(7, 0, 30, 0), 206, 150},
      {"minute", At(7, 3, 59, 999), At(7, 4, 0, 0), c.minute_end, 200},
      {"ten minutes", At(7, 9, 59, 999), At(7, 10, 0, 0), c.ten_minute_end, 300},
      {"hour", At(6, 59, 59, 999), At(7, 0, 0, 0), c.hour_end, 400},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.name);
    // Each turn gets a column of its own in the same picture, far enough apart that the hour's
    // label, which reaches left, covers none of the earlier ones.
    view_.SetColumnX(std::uint16_t(t.x));
    DrawAt(t.last, t.now);
    for (int y = 206; y < 220; ++y)
      EXPECT_EQ(Picture().GetPixel(t.x, y), y < t.end ? kBlack : kWhite) << y;
    // The time must advance even when nothing was marked, or the next column would find the same
    // turn again.
    EXPECT_EQ(view_.LastColumnTime(), TimeOfDay(t.now));
  }
}

// The pairs 319 and 320, and 2559 and 2560, pin the limits: from 320 the minute marks go, from
// 2560 the ten-minute marks go too.
INSTANTIATE_TEST_SUITE_P(
    Intervals, DopplergramMarkTest,
    testing::Values(MarkCase{1, 210, 215, 220}, MarkCase{40, 210, 215, 220},
                    MarkCase{160, 210, 215, 220}, MarkCase{256, 210, 215, 220},
                    MarkCase{319, 210, 215, 220}, MarkCase{320, 206, 215, 220},
                    MarkCase{512, 206, 215, 220}, MarkCase{1280, 206, 215, 220},
                    MarkCase{2048, 206, 215, 220}, MarkCase{2559, 206, 215, 220},
                    MarkCase{2560, 206, 206, 220}, MarkCase{40960, 206, 206, 220}));

// The label is the hour of the present column, so a pause from 05:10 to 07:30 reads 07 and the
// hour passed in between gets none. Near the left edge the label is cut, not moved.
TEST_F(DopplergramViewTest, HourLabelStandsLeftOfItsMarkOverEarlierColumns) {
  struct Case {
    const char* name;
    LocalTime last, now;
    int x;
    const char* label;
  } const cases[] = {
      {"midnight", At(23, 59, 59, 999), At(0, 0, 0, 0), 400, "00"},
      {"seven", At(6, 59, 59, 999), At(7, 0, 0, 0), 400, "07"},
      {"thirteen", At(12, 59, 59, 0), At(13, 0, 0, 500), 400, "13"},
      {"long pause", At(5, 10), At(7, 30), 600, "07"},
      {"cut at the left edge", At(6, 59), At(7, 0), 4, "07"},
      {"wholly outside", At(6, 59), At(7, 0), 0, "07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_.StartupClear();
    // Earlier minute marks in every even column: the label's cell covers them.
    const auto earlier = [&](int x, int y) { return x < c.x && x % 2 == 0 && y < 210; };
    for (int x = 0; x < c.x; x += 2)
      for (int y = 206; y < 210; ++y) view_.Picture().SetPixel(x, y, kBlack);

    view_.SetColumnX(std::uint16_t(c.x));
    DrawAt(c.last, c.now);

    // The expected label is drawn with the same font at the same place on a fresh picture, so the
    // comparison holds to the pixel, including the part cut off at a negative left.
    IndexedBitmap label = IndexedBitmap::DopplergramPicture();
    const int left = c.x - font_.TextWidth(c.label) - 1;
    label.TextOut(left, 206, c.label);
    const int bottom = 206 + font_.TextHeight();
    for (int y = 206; y < 220; ++y) {
      EXPECT_EQ(Picture().GetPixel(c.x, y), kBlack) << y;
      for (int x = 0; x < c.x; ++x) {
        // The cell ends one column short of the mark, so column c.x - 1 keeps what it had, and
        // rows below the text height keep theirs.
        const bool in_cell = x >= left && x < c.x - 1 && y < bottom;
        const Rgb expected = in_cell ? label.GetPixel(x, y) : earlier(x, y) ? kBlack : kWhite;
        ASSERT_EQ(Picture().GetPixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

// Columns 790 and 791 are still filled in place; the position then rests at 792, and from there
// each draw first moves the picture left by one and paints column 791.
TEST_F(DopplergramViewTest, FullPictureScrollsOneColumnAndDrawsAtTheLastColumn) {
  FillWithPattern();
  SetAllLevels(3);
  view_.SetColumnX(790);
  view_.DrawDopplerColumn();
  view_.DrawDopplerColumn();
  EXPECT_EQ(view_.ColumnX(), 792);
  EXPECT_EQ(Picture().GetPixel(791, 0), Grey(127));
  EXPECT_EQ(Picture().GetPixel(789, 0), Grey((789 * 7) % 256));  // nothing moved yet

  // A copy, since the next draw changes the live picture.
  const IndexedBitmap before = Picture();
  SetAllLevels(1);
  view_.DrawDopplerColumn();
  EXPECT_EQ(view_.ColumnX(), 792);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The default is no change: this covers columns 792 and 793, which the scroll leaves out,
      // and the annotation rows of column 791, which keep their old pixels as the new column stops
      // at row 219.
      Rgb expected = before.GetPixel(x, y);
      if (x < 791) {
        expected = before.GetPixel(x + 1, y);
      } else if (x == 791 && y < 220) {
        expected = y < 205 ? Grey(212) : y == 205 ? kBlack : kWhite;
      }
      ASSERT_EQ(Picture().GetPixel(x, y), expected) << x << "," << y;
    }
  }

  // After a second scroll the grey 212 column has moved to 790, and 789 holds the last of the two
  // columns drawn at level 3.
  view_.DrawDopplerColumn();
  EXPECT_EQ(view_.ColumnX(), 792);
  EXPECT_EQ(Picture().GetPixel(790, 0), Grey(212));
  EXPECT_EQ(Picture().GetPixel(789, 0), Grey(127));
}

// What the scales and plots say of a column comes from this record, so it
// must follow the picture: a stamp per column drawn, the oldest pushed out
// as the picture scrolls, none after Clear.
TEST_F(DopplergramViewTest, ColumnsRecordTheTimeAndSettingsOfEachColumnShown) {
  // 800 columns into 792 places push out the first eight. The retune at n = 400 therefore lies
  // between indexes 391 and 392, and the last column, n = 799, is stamped 07:13:19.
  for (int n = 0; n < 800; ++n) {
    Settings().CentreFreq = n < 400 ? 1600 : 1000.25L;
    Settings().Gain = n < 700 ? 0 : 2;
    clock_.now = At(7, n / 60, n % 60);
    view_.DrawDopplerColumn();
  }
  const ColumnTimes& columns = view_.Columns();
  ASSERT_EQ(columns.Size(), 792);
  // Columns 0..7 scrolled out: column 0 now shows the ninth drawn.
  EXPECT_EQ(columns.At(0).time, At(7, 0, 8));
  // The time of the last column pushed out is kept, so a turn between it and column 0 can still be
  // told.
  EXPECT_EQ(columns.BeforeFirst(), std::optional(At(7, 0, 7)));
  EXPECT_EQ(columns.Newest().time, At(7, 13, 19));
  const ColumnSettings first{1600, 4000, 0, 1};
  const ColumnSettings last{1000.25L, 4000, 2, 1};
  EXPECT_EQ(columns.At(391).settings, first);
  EXPECT_EQ(columns.At(392).settings.centre, 1000.25L);
  EXPECT_EQ(columns.Newest().settings, last);
  EXPECT_FALSE(columns.SettingsUniform());

  view_.Clear();
  EXPECT_TRUE(view_.Columns().Empty());
  // Clearing empties the record but remembers the newest time it held, just as scrolling does.
  EXPECT_EQ(view_.Columns().BeforeFirst(), std::optional(At(7, 13, 19)));
  clock_.now = At(8, 0);
  view_.DrawDopplerColumn();
  ASSERT_EQ(view_.Columns().Size(), 1);
  EXPECT_EQ(view_.Columns().At(0).time, At(8, 0));
}

// The pixels of a gap column: dashes down the spectrum's rows, the
// separator, and an empty time strip.
Rgb GapPixel(int y) {
  // Dashes of kGapDash rows alternate, starting with black at row 0.
  if (y < 205) return y / DopplergramView::kGapDash % 2 == 0 ? kBlack : kWhite;
  return y == 205 ? kBlack : kWhite;
}

// A capture that stopped and came back: a dashed column before the next
// one, with no log row of its own, wherever the picture stands; the first
// column of a run has none.
TEST_F(DopplergramViewTest, AGapInTheCaptureIsADashedColumnBeforeTheNextWithNoRowOfItsOwn) {
  // With 0 the gap lands in the open picture, at column 1. With 791 the 07:00 column fills the
  // last place, so the gap is drawn at 791 and the two columns after it push it to 789.
  for (const int before : {0, 791}) {
    SCOPED_TRACE(before);
    view_.Clear();
    window_.columns_drawn.clear();
    // The levels must be kept from before the first column, since the change of contrast further
    // down draws the picture again from them.
    view_.KeepLevels();
    SetAllLevels(3);
    for (int n = 0; n < before; ++n) DrawAt(At(6, 0, 0), At(6, 0, 0));
    DrawAt(At(6, 59, 59), At(7, 0, 0));
    EXPECT_FALSE(view_.LastColumnFollowsGap());
    // MarkGap only notes the gap; its dashes wait for the next column, because a capture that
    // never comes back should show none.
    view_.MarkGap();
    EXPECT_EQ(view_.ColumnX(), before + 1) << "drawn with the next column only";
    DrawAt(At(7, 0, 0), At(7, 5, 30));
    EXPECT_TRUE(view_.LastColumnFollowsGap());
    DrawAt(At(7, 5, 30), At(7, 5, 31));
    EXPECT_FALSE(view_.LastColumnFollowsGap());

    // In a full picture, each column scrolls the gap one further left.
    const int gap = before == 0 ? 1 : 789;
    for (int y = 0; y < 220; ++y) ASSERT_EQ(Picture().GetPixel(gap, y), GapPixel(y)) << y;
    EXPECT_EQ(Picture().GetPixel(gap - 1, 0), Grey(127));
    EXPECT_EQ(Picture().GetPixel(gap + 1, 0), Grey(127));
    // The minutes turned in the gap are marked on the column after it.
    EXPECT_EQ(Picture().GetPixel(gap + 1, 207), kBlack);

    // The window hears of 07:00, 07:05:30 and 07:05:31 besides the earlier columns, but not of the
    // gap column.
    ASSERT_EQ(window_.columns_drawn.size(), std::size_t(before) + 3);
    EXPECT_EQ(window_.columns_drawn[std::size_t(before) + 1], At(7, 5, 30));
    const ColumnTimes& columns = view_.Columns();
    // Back from the newest the record holds 07:05:31, 07:05:30, the gap and 07:00. The gap takes a
    // place of its own there, so that record and picture stay in step, and carries the time of the
    // column after it.
    const int newest = columns.Size() - 1;
    EXPECT_TRUE(columns.At(newest - 2).gap);
    EXPECT_EQ(columns.At(newest - 2).time, At(7, 5, 30));
    EXPECT_FALSE(columns.At(newest - 1).gap);
    EXPECT_FALSE(columns.At(newest - 3).gap);

    // Drawn again under a contrast, the gap stays a gap; Auto passes over it.
    view_.SetContrast(GreyContrast{40, 30});
    for (int y = 0; y < 205; ++y) ASSERT_EQ(Picture().GetPixel(gap, y), GapPixel(y)) << y;
    EXPECT_NE(Picture().GetPixel(gap + 1, 0), Grey(127));
    // Every real column is at level 3, which is 30 dB, so the range shrinks to its minimum; dashes
    // counted as levels would disturb that.
    EXPECT_EQ(AutoContrast(*view_.Levels()), (GreyContrast{30, kMinContrastRangeDb}));
    // Back to the greys set by gain, which the second pass expects again as 127.
    view_.SetContrast(std::nullopt);
  }
}

// Both ways of clearing paint the same picture and keep the last column time, but only Clear
// returns the position to column 0.
TEST_F(DopplergramViewTest, ClearingLeavesWhiteWithTheSeparator) {
  const auto expect_cleared = [&] {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(Picture().GetPixel(x, y), y == 205 && x < 793 ? kBlack : kWhite) << x << "," << y;
  };
  const Extended last_column_time = TimeOfDay(At(6, 30));
  view_.SetLastColumnTime(last_column_time);

  FillWithPattern();
  view_.SetColumnX(500);
  view_.StartupClear();
  expect_cleared();
  EXPECT_EQ(view_.ColumnX(), 500);

  FillWithPattern();
  // A black brush left behind by other drawing must not colour the cleared picture: Clear has to
  // choose white itself.
  view_.Picture().SetBrushColor(kBlack);
  view_.Clear();
  expect_cleared();
  EXPECT_EQ(view_.ColumnX(), 0);
  EXPECT_EQ(view_.LastColumnTime(), last_column_time);
  EXPECT_EQ(Picture().BrushColor(), kWhite);
}

TEST_F(DopplergramViewTest, PointerReadsFrequencyOfTheRowAndLevelOfThePixel) {
  Settings().CentreFreq = 1600;
  Settings().OutputRate = 4000;
  struct Case {
    int x, y;
    int grey;  // painted under the pointer; -1: nothing painted
    Extended gain;
    const char* frequency;
    const char* level;
  } const cases[] = {
      {10, 102, 255, 0, "1600.00 Hz", "0.00 dB"}, {10, 0, 127, 0, "3193.75 Hz", "30.00 dB"},
      {10, 100, 0, 2, "1631.25 Hz", "39.77 dB"},  {10, 204, 212, 0, "6.25 Hz", "10.08 dB"},
      {-5, -3, -1, 1, "3240.63 Hz", "-10.00 dB"},  // above and left of the picture: white
      {800, 50, -1, 0, "2412.50 Hz", "0.00 dB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    if (c.grey >= 0) view_.Picture().SetPixel(c.x, c.y, Grey(c.grey));
    Settings().Gain = c.gain;
    // Starts disabled, so the check below shows that the call itself enables the readouts.
    window_.readouts_enabled = false;
    view_.ShowCursorReadout(c.x, c.y);
    EXPECT_TRUE(window_.readouts_enabled);
    EXPECT_EQ(Text(DisplayControl::CursorFrequency), c.frequency);
    EXPECT_EQ(Text(DisplayControl::CursorLevel), c.level);
  }
}

TEST_F(DopplergramViewTest, PointerBelowTheSpectrumRowsGreysTheReadoutsAndKeepsTheirTexts) {
  view_.ShowCursorReadout(10, 100);
  for (int y : {205, 220, 236, 1000}) {
    SCOPED_TRACE(y);
    window_.readouts_enabled = true;
    view_.ShowCursorReadout(10, y);
    EXPECT_FALSE(window_.readouts_enabled);
    EXPECT_EQ(Text(DisplayControl::CursorFrequency), "1631.25 Hz");
    EXPECT_EQ(Text(DisplayControl::CursorLevel), "0.00 dB");
  }
}

// The tuned frequency is the one the pointer reads for that row, whatever the column: row -10 lies
// 112 rows above the centre, giving 1600 + 1750 = 3350 Hz. A click on row 102 changes nothing yet
// still writes the edit box; rows from 205 down do neither.
TEST_F(DopplergramViewTest, ClickOnTheSpectrumRowsTunesToTheRow) {
  struct Case {
    int x, y;
    Extended centre;
    int edit_writes;
  } const cases[] = {
      {10, 100, 1631.25L, 1}, {700, 102, 1600, 1}, {0, -10, 3350, 1},  // no limit is applied
      {10, 205, 1600, 0},     {10, 300, 1600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    Settings().CentreFreq = 1600;
    setters_.writes.clear();
    view_.TuneAt(c.x, c.y);
    EXPECT_EQ(rx_.CentreFreq(), c.centre);
    EXPECT_EQ(setters_.writes[SetterControl::CentreFrequency], c.edit_writes);
  }
  view_.TuneAt(10, 100);
  EXPECT_EQ(setters_.texts[SetterControl::CentreFrequency], "1631.25");
}

TEST_F(DopplergramViewTest, AnnotationJoinsDateCentreWidthAndTitle) {
  struct Case {
    LocalTime now;
    const char* centre_frequency_text;
    Extended output_rate;
    const char* separator;
    const char* title;
    const char* expected;
  } const cases[] = {
      {At(7, 0), "1600.00", 4000, ".", "Test run",
       "17/12/2026 07:00:00  Centre 1600.00 Hz  Width 3200 Hz  Test run"},
      {At(0, 0), "1600.00", 4000, ".", "Test run",
       "17/12/2026  Centre 1600.00 Hz  Width 3200 Hz  Test run"},
      {At(0, 0, 0, 1), "1600.00", 4000, ".", "",
       "17/12/2026 00:00:00  Centre 1600.00 Hz  Width 3200 Hz  "},
      {At(13, 5, 9), "12a4", 3.125L, ",", "Beacon",  // the box's text as typed
       "17/12/2026 13:05:09  Centre 12a4 Hz  Width 2,5 Hz  Beacon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    clock_.now = c.now;
    window_.centre_frequency_text = c.centre_frequency_text;
    Settings().OutputRate = c.output_rate;
    rx_.SetDecimalSeparator(c.separator);
    EXPECT_EQ(view_.Annotation(c.title), c.expected);
  }
}

// Adds a folder for the files written, removed again after each test.
class DopplergramSaveTest : public DopplergramViewTest {
 protected:
  void SetUp() override {
    DopplergramViewTest::SetUp();
    dir_ = UniqueTestFolder("dopplergram_view");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    DopplergramViewTest::TearDown();
  }
  // Columns of varied greys with an hour mark, as after some minutes of use.
  void DrawSomeColumns() {
    for (int k = 0; k < 40; ++k) {
      // Levels run from 0 to 6.3 in a pattern that shifts with each column, so the picture spans
      // the greys from white to full black.
      for (int i = 0; i < kDisplayBins; ++i) SetLevel(i, Extended((i * 3 + k * 11) % 64) / 10);
      DrawAt(At(6, 59, 59), k == 20 ? At(7, 0) : At(6, 59, 59));
    }
  }
  // Counts black pixels from column left on, in the rows 220 to 235 that the annotation may use;
  // row 236 is not part of it.
  static int InkInAnnotationStrip(const IndexedBitmap& picture, int left) {
    int ink = 0;
    for (int y = 220; y < 236; ++y)
      for (int x = left; x < kWidth; ++x) ink += picture.GetPixel(x, y) == kBlack;
    return ink;
  }

  std::filesystem::path dir_;
};

TEST_F(DopplergramSaveTest, FileHoldsTheWholeAnnotatedPictureInGreys) {
  DrawSomeColumns();
  const IndexedBitmap before = Picture();
  const std::string path = (dir_ / "doppler.bmp").string();

  ASSERT_EQ(view_.Save(path, "Test run"), std::nullopt);

  std::ifstream raw(path, std::ios::binary);
  // A BMP file begins with a 14-byte file header and a 40-byte info header; the bits per pixel are
  // the little-endian pair at offset 28.
  std::vector<unsigned char> header(54);
  raw.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()));
  EXPECT_EQ(header[28] | header[29] << 8, 8);  // bits per pixel

  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(path), "BMP"));
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  ASSERT_EQ(image.width(), kWidth);
  ASSERT_EQ(image.height(), kHeight);
  ASSERT_EQ(image.colorCount(), 256);
  for (int g = 0; g < 256; ++g) ASSERT_EQ(image.color(g), qRgb(g, g, g)) << g;
  // Indexes are compared, not colours, with the picture as it stands after the save, so the file
  // must include the annotation.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(image.pixelIndex(x, y), Picture().IndexAt(x, y)) << x << "," << y;

  // The annotation is in the strip and stays after the save; nothing else changed.
  EXPECT_GT(InkInAnnotationStrip(Picture(), 3), 100);
  // No difference means no ink in columns 0 to 2: the text starts at column 3.
  EXPECT_EQ(InkInAnnotationStrip(Picture(), 0) - InkInAnnotationStrip(Picture(), 3), 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (y < 220 || y == 236 || x == 793) {
        ASSERT_EQ(Picture().GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
      }
}

TEST_F(DopplergramSaveTest, SecondSaveReplacesTheFirstAnnotation) {
  DrawSomeColumns();
  // Outside the erased rectangle: its right column and the bottom row.
  view_.Picture().SetPixel(793, 225, Grey(90));
  // These two greys would vanish if the erasing reached one column or one row further.
  view_.Picture().SetPixel(400, 236, Grey(90));
  const IndexedBitmap before = Picture();
  const std::string long_title = "A long first title that reaches far to the right of the strip";
  // The first text must end inside the erased rectangle, or its tail would survive the second save
  // and the comparison would fail for the wrong reason.
  ASSERT_LT(3 + font_.TextWidth(view_.Annotation(long_title)), 793);

  ASSERT_EQ(view_.Save((dir_ / "first.bmp").string(), long_title), std::nullopt);
  ASSERT_EQ(view_.Save((dir_ / "second.bmp").string(), "Short"), std::nullopt);

  // A second view that starts from the same picture and is saved once gives the reference: after
  // two saves nothing of the long title may remain.
  DopplergramView once(rx_, window_, clock_, locale_);
  once.Picture() = before;
  ASSERT_EQ(once.Save((dir_ / "once.bmp").string(), "Short"), std::nullopt);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(Picture().IndexAt(x, y), once.Picture().IndexAt(x, y)) << x << "," << y;
  EXPECT_EQ(Picture().GetPixel(793, 225), Grey(90));
  EXPECT_EQ(Picture().GetPixel(400, 236), Grey(90));
}

// The annotation is painted before the file is written, so it stays when the write fails. The
// missing folder is not created for the caller.
TEST_F(DopplergramSaveTest, FailedWriteReportsAndKeepsTheAnnotation) {
  const std::string path = (dir_ / "missing" / "doppler.bmp").string();
  const std::optional<std::string> failure = view_.Save(path, "Test run");
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_GT(InkInAnnotationStrip(Picture(), 3), 100);
}

TEST_F(DopplergramViewTest, TitleWiderThanTheLimitTakesNoMorePrintableKeys) {
  // Advances are not whole pixels, so search for a text of exactly the limit.
  std::string at_limit;
  for (std::size_t narrow = 0; at_limit.empty() && narrow < 20; ++narrow) {
    for (std::size_t wide = 0; at_limit.empty() && wide < 90; ++wide) {
      const std::string text = std::string(wide, '0') + std::string(narrow, 'i');
      // Wide zeros come near the limit and narrow letters close the remainder; the search stops at
      // the first mix whose width equals it.
      if (font_.TextWidth(text) == DopplergramView::kTitleWidthLimit) at_limit = text;
    }
  }
  ASSERT_FALSE(at_limit.empty());
  // One narrow letter more takes the text past the limit, so the two texts lie just either side of
  // it.
  const std::string over = at_limit + "i";
  ASSERT_GT(font_.TextWidth(over), DopplergramView::kTitleWidthLimit);
  // A key is refused only when the text is already wider than the limit and the key is printable,
  // from the space at 32 up. Control keys such as backspace must pass, or an overlong title could
  // not be shortened.
  struct Case {
    std::string text;
    char32_t key;
    bool accepted;
  } const cases[] = {
      {"", U'a', true},    {at_limit, U'a', true}, {at_limit, U' ', true},
      {over, U'a', false}, {over, U' ', false},    {over, U'\u00E9', false},
      {over, U'\b', true}, {over, 22, true},  // Ctrl+V
      {over, 31, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text.size() << " chars, key " << std::uint32_t(c.key));
    const int beeps = window_.beeps;
    EXPECT_EQ(view_.AcceptsTitleKey(c.text, c.key), c.accepted);
    // A refusal beeps once and an accepted key stays silent; the count is taken afresh since it
    // adds up over the cases.
    EXPECT_EQ(window_.beeps, beeps + (c.accepted ? 0 : 1));
  }
}

}  // namespace
