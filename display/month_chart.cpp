/*
 * Draws a month's table of hourly counts as an indexed bitmap. The layout follows from the
 * constants and the height of the text, and the title and cell position functions use the same
 * GridLeft and GridTop as the drawing, so their answers match the picture. The busiest hour sets
 * the step, and the step sets both the cells' colours and the labels of the bar.
 */
#include "display/month_chart.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMargin = 8;
constexpr int kCellWidth = 20;
constexpr int kCellHeight = 12;
constexpr int kHourLabelsWidth = 26;
constexpr int kBarGap = 16;
constexpr int kBarWidth = 16;
constexpr int kBarLabelsWidth = 56;
constexpr Rgb kGridColour = 0xE0E0E0;

const char* const kMonthNames[] = {"January", "February", "March",     "April",
                                   "May",     "June",     "July",      "August",
                                   "September", "October", "November", "December"};

// The bitmap gets this fixed palette when it is made, so a colour newly used in the drawing
// belongs here too.
std::vector<Rgb> ChartPalette() {
  std::vector<Rgb> palette = {kWhite, kBlack, kNotObservedColour, kGridColour};
  palette.insert(palette.end(), kMonthChartColours.begin(), kMonthChartColours.end());
  return palette;
}

// Not observed is tested first, as it is a marker and not a count. With a step of 2, counts 1 and
// 2 give index 0, 3 and 4 give index 1, and min holds whatever lies beyond the last step at index
// 7.
Rgb CellColour(int count, int step) {
  if (count == MonthTable::kNotObserved) return kNotObservedColour;
  if (count == 0) return kWhite;
  return kMonthChartColours[std::size_t(std::min((count - 1) / step, kMonthChartSteps - 1))];
}

void FillCell(IndexedBitmap& chart, int left, int top, int width, int height, Rgb colour) {
  chart.SetBrushColor(colour);
  chart.FillRect(left, top, left + width, top + height);
}

std::string TwoDigits(int value) {
  return std::string{char('0' + value / 10 % 10), char('0' + value % 10)};
}

// Measured on a throwaway bitmap of one pixel, because the chart's own size depends on the height.
int TextHeight() {
  return IndexedBitmap(1, 1, {kWhite}).TextHeight();
}

int GridLeft() {
  return kMargin + kHourLabelsWidth;
}

// Two title lines with 2 pixels after each, then 6 more above the grid.
int GridTop() {
  return kMargin + 2 * (TextHeight() + 2) + 6;
}

}  // namespace

std::array<std::string, 2> MonthChartTitle(const MonthTable& table,
                                           const StationSettings& station) {
  std::string first = station.code.empty() ? std::string("Vennoscope") : station.code;
  if (!station.observer.empty()) first += "  " + station.observer;
  if (!station.city.empty()) first += "  " + station.city;
  // The month must be 1 to 12, as it indexes the names unchecked.
  return {first, std::string(kMonthNames[table.month - 1]) + " " + std::to_string(table.year) +
                     "  " + std::to_string(table.Total()) + " meteors  hours in UTC"};
}

ChartPoint MonthChartTitleAt(int line) {
  return {GridLeft(), kMargin + line * (TextHeight() + 2)};
}

// Hour 23 is the top row: day 1 at hour 23 gives GridLeft() + 10, GridTop() + 6.
ChartPoint MonthChartCellMiddle(int day, int hour) {
  return {GridLeft() + (day - 1) * kCellWidth + kCellWidth / 2,
          GridTop() + (23 - hour) * kCellHeight + kCellHeight / 2};
}

// Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first whose eight steps reach highest. For
// 17, 8 x 2 = 16 falls short, so the step is 5; a highest of 0 gives 1.
int MonthChartStep(int highest) {
  for (int power = 1;; power *= 10) {
    for (int factor : {1, 2, 5}) {
      if (factor * power * kMonthChartSteps >= highest) return factor * power;
    }
  }
}

IndexedBitmap MonthChart(const MonthTable& table, const StationSettings& station) {
  const int text_height = TextHeight();
  const int grid_left = GridLeft();
  const int grid_top = GridTop();
  // Room for 31 days whatever the month, so the picture's size does not change with its length.
  const int grid_width = 31 * kCellWidth;
  const int grid_height = 24 * kCellHeight;
  const int bar_left = grid_left + grid_width + kBarGap;
  const int width = bar_left + kBarWidth + kBarLabelsWidth + kMargin;
  const int height = grid_top + grid_height + 4 + text_height + kMargin;
  IndexedBitmap chart(width, height, ChartPalette());
  chart.SetBrushColor(kWhite);
  chart.FillRect(0, 0, width, height);

  int highest = 0;
  for (int day = 0; day < table.days; ++day)
    for (int hour = 0; hour < 24; ++hour) highest = std::max(highest, table.hours[std::size_t(day)][std::size_t(hour)]);
  const int step = MonthChartStep(highest);

  const std::array<std::string, 2> title = MonthChartTitle(table, station);
  for (int line = 0; line < 2; ++line) {
    const ChartPoint at = MonthChartTitleAt(line);
    chart.TextOut(at.x, at.y, title[std::size_t(line)]);
  }

  // Day d's column, hour h's row counted from the bottom; a grid line
  // between cells.
  for (int day = 0; day < 31; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      const int left = grid_left + day * kCellWidth;
      const int top = grid_top + (23 - hour) * kCellHeight;
      const Rgb colour = day < table.days
                             ? CellColour(table.hours[std::size_t(day)][std::size_t(hour)], step)
                             : kWhite;
      // The whole cell takes the grid colour first; the count's colour then starts one pixel in
      // from the left and top, which leaves the grid line.
      FillCell(chart, left, top, kCellWidth, kCellHeight, kGridColour);
      if (day < table.days) FillCell(chart, left + 1, top + 1, kCellWidth - 1, kCellHeight - 1, colour);
    }
  }
  chart.SetPenColor(kBlack);
  // Runs one pixel outside the cells and closes after the month's last day, not after column 31.
  chart.FrameRect(grid_left - 1, grid_top - 1, grid_left + table.days * kCellWidth + 1,
                  grid_top + grid_height + 1);

  chart.SetBrushColor(kWhite);
  for (int hour = 0; hour < 24; hour += 3) {
    const int middle = grid_top + (23 - hour) * kCellHeight + kCellHeight / 2;
    chart.TextOut(kMargin, middle - text_height / 2, TwoDigits(hour));
  }
  for (int day = 1; day <= table.days; ++day) {
    if (day != 1 && day % 5 != 0) continue;
    const std::string label = std::to_string(day);
    const int middle = grid_left + (day - 1) * kCellWidth + kCellWidth / 2;
    chart.TextOut(middle - chart.TextWidth(label) / 2, grid_top + grid_height + 4, label);
  }

  // The bar: not observed, none, then each step from the bottom up.
  const int box = kCellHeight + 4;
  // Row 0 is the lowest. A row takes 16 pixels, a box of 14 and a gap of 2, so the ten rows need
  // 160 of the grid's 288.
  const auto bar_row = [&](int row, Rgb colour, const std::string& label) {
    const int top = grid_top + grid_height - (row + 1) * box;
    FillCell(chart, bar_left, top, kBarWidth, box - 2, colour);
    chart.SetPenColor(kBlack);
    chart.FrameRect(bar_left, top, bar_left + kBarWidth, top + box - 2);
    chart.SetBrushColor(kWhite);
    chart.TextOut(bar_left + kBarWidth + 4, top + (box - 2 - text_height) / 2, label);
  };
  bar_row(0, kNotObservedColour, "???");
  bar_row(1, kWhite, "0");
  for (int s = 0; s < kMonthChartSteps; ++s) {
    // With a step of 5 the labels run 1-5, 6-10 and so on; with a step of 1 they are single
    // numbers. The last is open, 36+ for a step of 5, because CellColour puts higher counts there
    // too.
    const int low = s * step + 1;
    const int high = (s + 1) * step;
    std::string label = low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
    if (s == kMonthChartSteps - 1) label = std::to_string(low) + "+";
    bar_row(2 + s, kMonthChartColours[std::size_t(s)], label);
  }
  return chart;
}
