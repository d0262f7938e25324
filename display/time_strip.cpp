/*
 * Finds the columns where a period of wall time turns, draws them as ticks with HH:MM labels, and
 * marks echoes along the strip's bottom edge. DrawTimeStrip gets its marks from TimeStripMarks and
 * leaves out labels that have no room; DrawEchoMarks finds each echo's column through EchoColumn.
 * DrawTimeStrip paints the whole strip white first, so echo marks have to be drawn after it.
 */
#include "display/time_strip.h"

#include <algorithm>
#include <cstdio>

#include "display/clock.h"

namespace {

constexpr int kTickLength = 4;
// Room between two labels, and the spacing of marks in label widths.
constexpr int kLabelGap = 6;
constexpr int kMarksPerLabelWidth = 2;

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kAllMinutesSpan = 10 * kMinute;
// In rising order, since the search takes the first period that is long enough and falls back on
// the last.
constexpr std::int64_t kPeriods[] = {kMinute,   10 * kMinute, kHour,      2 * kHour,
                                     3 * kHour, 6 * kHour,    12 * kHour, 24 * kHour};

// A column every this many ticks of 256 samples at 8000 a second.
constexpr std::int64_t kMillisecondsPerTick = 32;

std::string HourMinute(const LocalTime& t) {
  char text[8];
  // The remainders hold each number to two digits, so that the text fits the buffer even when a
  // field is out of range.
  std::snprintf(text, sizeof text, "%02d:%02d", t.hour % 100, t.minute % 100);
  return text;
}

// The average time between columns: from their times when they span any,
// else from the interval of the newest.
double MillisecondsPerColumn(const ColumnTimes& columns) {
  const int n = columns.Size();
  if (n >= 2) {
    const std::int64_t span =
        WallMilliseconds(columns.Newest().time) - WallMilliseconds(columns.At(0).time);
    // There are n - 1 gaps between n columns: three columns spanning 64 ms are 32 ms apart. Wall
    // time that stepped back can make the span zero or negative, and then the nominal pace below
    // is used.
    if (span > 0) return double(span) / (n - 1);
  }
  return double(columns.Newest().settings.interval) * kMillisecondsPerTick;
}

}  // namespace

std::vector<TimeMark> TimeStripMarks(const ColumnTimes& columns, bool utc, int min_spacing) {
  std::vector<TimeMark> marks;
  TimeStripMarks(columns, utc, min_spacing, marks);
  return marks;
}

void TimeStripMarks(const ColumnTimes& columns, bool utc, int min_spacing,
                    std::vector<TimeMark>& marks, StripLabels labels) {
  marks.clear();
  if (columns.Empty()) return;
  const double per_column = MillisecondsPerColumn(columns);
  std::int64_t period = kPeriods[std::size(kPeriods) - 1];
  for (std::int64_t p : kPeriods) {
    // With min_spacing 60 and 128 ms a column, minutes come about 469 columns apart and are taken;
    // at 2048 ms they come only 29 apart, so ten minutes, 293 apart, is taken. A pace of zero is
    // tested first to avoid dividing by it.
    if (per_column <= 0 || double(p) / per_column >= min_spacing) {
      period = p;
      break;
    }
  }
  // A strip of less than ten minutes shows few minute marks: each is
  // labelled, however close the columns' pace puts them.
  if (labels == StripLabels::kEveryMinuteInside &&
      per_column * ColumnTimes::kCapacity < double(kAllMinutesSpan)) {
    period = kMinute;
  }
  std::optional<std::int64_t> previous;
  if (columns.BeforeFirst()) {
    // Must use the same zone and period as the loop below, or column 0 would be marked where
    // nothing turned.
    previous = PeriodNumber(WallMilliseconds(InZone(*columns.BeforeFirst(), utc)), period);
  }
  for (int i = 0; i < columns.Size(); ++i) {
    const LocalTime time = InZone(columns.At(i).time, utc);
    const std::int64_t current = PeriodNumber(WallMilliseconds(time), period);
    // Tests for a difference, not an increase, so wall time that steps back into another period is
    // marked too. A gap that skips several periods gives one mark.
    if (previous && current != *previous) marks.push_back({i, HourMinute(time)});
    previous = current;
  }
}

void DrawTimeStrip(IndexedBitmap& strip, int left, const ColumnTimes& columns, bool utc) {
  std::vector<TimeMark> marks;
  DrawTimeStrip(strip, left, columns, utc, marks);
}

void DrawTimeStrip(IndexedBitmap& strip, int left, const ColumnTimes& columns, bool utc,
                   std::vector<TimeMark>& marks, StripLabels labels) {
  strip.SetBrushColor(kWhite);
  strip.FillRect(0, 0, strip.Width(), strip.Height());
  strip.SetPenColor(kBlack);
  const char* zone = ZoneName(utc);
  const int zone_left = strip.Width() - strip.TextWidth(zone) - 2;
  strip.TextOut(zone_left, kTickLength + 1, zone);

  const int label_width = strip.TextWidth("00:00");
  // The first x a label may start at. Beginning at 0, it also rejects labels that would be cut at
  // the left edge.
  int free_from = 0;
  TimeStripMarks(columns, utc, kMarksPerLabelWidth * label_width, marks, labels);
  for (const TimeMark& mark : marks) {
    const int x = left + mark.column;
    strip.MoveTo(x, 0);
    strip.LineTo(x, kTickLength);
    const int width = strip.TextWidth(mark.text);
    int text_left = x - width / 2;
    if (labels == StripLabels::kEveryMinuteInside)
      text_left = std::clamp(text_left, 0, zone_left - kLabelGap - width);
    // The tick is already drawn, so a column whose label finds no room still shows its tick.
    if (text_left < free_from || text_left + width > zone_left - kLabelGap) continue;
    strip.TextOut(text_left, kTickLength + 1, mark.text);
    free_from = text_left + width + kLabelGap;
  }
}

namespace {

constexpr int kEchoMarkLength = 4;

// Local time repeats an hour when summer time ends; in UTC that change does not break the rising
// order the search in EchoColumn relies on.
std::int64_t UtcMilliseconds(const LocalTime& time) {
  return WallMilliseconds(ToUtc(time));
}

}  // namespace

int EchoColumn(const ColumnTimes& columns, std::int64_t ms) {
  if (columns.Empty() || UtcMilliseconds(columns.Newest().time) < ms) return -1;
  // Times rise from column to column: the first of ms or later.
  int low = 0;
  int high = columns.Size() - 1;
  // The newest column is known to be at ms or later, so there is an answer to find. With columns
  // at 10, 20 and 30 and ms 15, high drops to 1, then low rises to 1, and column 1 is returned.
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (UtcMilliseconds(columns.At(middle).time) < ms)
      low = middle + 1;
    else
      high = middle;
  }
  // Column 0 is also what the search gives for echoes older than the strip. One at or before the
  // time of the preceding column belongs to that column or an earlier one.
  if (low == 0 && columns.BeforeFirst() && ms <= UtcMilliseconds(*columns.BeforeFirst())) return -1;
  return low;
}

void DrawEchoMarks(IndexedBitmap& strip, int left, const ColumnTimes& columns,
                   const CountedEchoes& echoes) {
  // Put back at the end, so that the caller's pen colour survives the call.
  const Rgb pen = strip.PenColor();
  strip.SetPenColor(kEchoMarkColour);
  const int top = strip.Height() - kEchoMarkLength;
  for (int i = 0; i < echoes.Size(); ++i) {
    const int column = EchoColumn(columns, echoes.At(i));
    if (column < 0) continue;
    strip.MoveTo(left + column, top);
    strip.LineTo(left + column, strip.Height());
  }
  strip.SetPenColor(pen);
}
