#pragma once

#include <optional>
#include <string_view>

#include "display/column_times.h"
#include "display/dopplergram_overview.h"
#include "picture/colour_map.h"
#include "picture/indexed_bitmap.h"

// The dopplergram as a picture to share: its spectrum rows framed, with a
// frequency scale in hertz beside them, the time strip under them, a bar of
// its greys in dB and two title lines (the span covered with the settings,
// then the user's title). 256 greys, like the dopplergram itself.

// Where the parts lie, for text cells of this height (the picture font's).
struct DopplergramPlotLayout {
  int width = 0;
  int height = 0;
  int title_top = 0;   // two lines of text
  int image_left = 0;  // the dopplergram's column 0 and row 0
  int image_top = 0;
  int scale_left = 0;  // the frequency scale, right of the frame
  int time_top = 0;    // the time strip, under the frame
  int bar_left = 0;    // the grey bar, its top at image_top
  int bar_width = 0;
};
DopplergramPlotLayout GetDopplergramPlotLayout(int text_height);

// The plot of the columns shown in dopplergram (the view's picture), its
// scales those of the newest column (current when there is none). A column
// drawn at another centre or width is placed on the newest column's
// frequency axis, each row at its own frequency (the darkest of the rows a
// plot row covers; white where the column saw nothing), and the second line
// says so; one drawn at another gain or interval is said to differ.
// note, when given, ends the second line; centre_decimals, when given, is
// how many decimals the title gives the centre (as the window's control).
IndexedBitmap DopplergramPlot(const IndexedBitmap& dopplergram, const ColumnTimes& columns,
                              const ColumnSettings& current, std::string_view title, bool utc,
                              std::string_view separator, std::string_view note = {},
                              std::optional<int> centre_decimals = std::nullopt);
// The plot of a whole span kept by overview, its second line saying what
// one pixel column holds.
IndexedBitmap DopplergramPlot(const DopplergramOverview& overview, const ColumnSettings& current,
                              std::string_view title, bool utc, std::string_view separator);

// The plot (made by DopplergramPlot) shows its dopplergram and grey bar in
// map in its PNG files: the weakest levels (white) at the map's dark end.
// Grey leaves it as it is, byte for byte.
void ShowPlotLevelsIn(IndexedBitmap& plot, ColourMap map);

// The level in dB that grey g (0 black .. 255 white) of the dopplergram
// stands for at this display gain (steps of 10 dB).
double GreyLevelDb(int grey, Extended gain);
