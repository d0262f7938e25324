#pragma once

#include <string>
#include <vector>

#include "display/column_times.h"
#include "display/counted_echoes.h"
#include "picture/indexed_bitmap.h"

// The time strip under the dopplergram: the columns where a minute, ten
// minutes or an hour turned (or two, three, six, twelve hours or a day, when
// the columns are far apart in time), labelled HH:MM.

struct TimeMark {
  int column;        // 0 = the dopplergram's leftmost column
  std::string text;  // the column's time, HH:MM
};

// How the labels are chosen and placed: as far apart as the labels' widths
// ask, those that would be cut left out (the plots), or else, under the
// window's dopplergram, every minute while the strip spans less than ten
// minutes and each label moved inside the strip rather than cut.
enum class StripLabels { kSpaced, kEveryMinuteInside };

// The marks of the shortest of those periods whose marks come, on average,
// at least min_spacing columns apart (see StripLabels for the minutes of a
// short strip); in UTC when utc is set, else in the columns' own (local)
// time. A column is marked when its period differs from
// the one of the column before it; column 0 only when that one is known.
std::vector<TimeMark> TimeStripMarks(const ColumnTimes& columns, bool utc, int min_spacing);
// The same into marks, whose room is kept from call to call: a strip drawn
// with every column allocates nothing once it has room for its marks.
void TimeStripMarks(const ColumnTimes& columns, bool utc, int min_spacing,
                    std::vector<TimeMark>& marks, StripLabels labels = StripLabels::kSpaced);

// A white strip: a tick at each mark's column (left + column) and its label
// centred under it, left out where it would run into the previous label or
// off the strip (kSpaced) or moved inside it (kEveryMinuteInside); the zone
// ("UTC" or "local") at the strip's right end.
void DrawTimeStrip(IndexedBitmap& strip, int left, const ColumnTimes& columns, bool utc);
// The same with the room for the marks given.
void DrawTimeStrip(IndexedBitmap& strip, int left, const ColumnTimes& columns, bool utc,
                   std::vector<TimeMark>& marks, StripLabels labels = StripLabels::kSpaced);

// The colour of an echo's mark; the strip's palette must hold it.
inline constexpr Rgb kEchoMarkColour = 0xD00000;

// A short tick rising from the strip's bottom edge at the column (left +
// column) that took each echo's time in, for those still on screen: the
// first column of that time or later, after the one before the strip's
// first when that is known. Allocates nothing.
void DrawEchoMarks(IndexedBitmap& strip, int left, const ColumnTimes& columns,
                   const CountedEchoes& echoes);
// The column of an echo at UTC milliseconds ms, or -1 when it is not on
// screen (scrolled away, or not yet in a column).
int EchoColumn(const ColumnTimes& columns, std::int64_t ms);
