#pragma once

#include <array>
#include <string>

#include "analysis/hourly_counts.h"
#include "analysis/station_settings.h"
#include "picture/indexed_bitmap.h"

// A month of hourly meteor counts as a picture, as the meteor networks show
// them: days across, hours (UTC) up from 00 at the bottom, each cell
// coloured for its hour's count, grey where the hour was not observed, with
// the day and hour axes, a colour bar and a title (the station, the month,
// the total).
//
// The colours are eight steps of the viridis map, a perceptually uniform
// one readable in grey and by the colour-blind: yellow for the fewest
// meteors to dark violet for the most. A step spans a round number of
// counts (1, 2 or 5 times a power of ten) chosen so that eight steps reach
// the month's busiest hour; an hour with no meteor is white.
IndexedBitmap MonthChart(const MonthTable& table, const StationSettings& station);

// The title's two lines: the station (its code, observer and city), then
// the month, its total of meteors and the hours' zone.
std::array<std::string, 2> MonthChartTitle(const MonthTable& table, const StationSettings& station);

// Where the chart puts things, in pixels from its top-left corner: the
// top-left corner of the title's line (0 or 1), and the middle of the cell
// of a day (from 1) and an hour (0 to 23).
struct ChartPoint {
  int x;
  int y;
};
ChartPoint MonthChartTitleAt(int line);
ChartPoint MonthChartCellMiddle(int day, int hour);

// The counts each colour step spans for a month whose busiest hour had
// highest meteors.
int MonthChartStep(int highest);

inline constexpr int kMonthChartSteps = 8;
inline constexpr std::array<Rgb, kMonthChartSteps> kMonthChartColours = {
    0xFDE725, 0xA0DA39, 0x4AC16D, 0x1FA187, 0x277F8E, 0x365C8D, 0x46327E, 0x440154};
inline constexpr Rgb kNotObservedColour = 0xB0B0B0;
