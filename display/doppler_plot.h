#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "display/clock.h"
#include "picture/indexed_bitmap.h"

class DopplerTrack;

// The refined peak frequency against time, as a picture file: a dot for each
// dopplergram column shown, consecutive ones joined by a line, on a grid with
// a frequency axis in hertz and a time axis, under the title lines (what it
// shows and the span, the user's title, which columns it shows).

struct DopplerPoint {
  std::int64_t wall_ms;  // WallMilliseconds of the column's time in the zone shown
  double hz;             // the refined peak frequency
  bool joined = false;   // a line joins it to the point before
};

// The point of a column at this time (shown in UTC when utc is set).
DopplerPoint MakeDopplerPoint(const LocalTime& time, Extended hz, bool utc);

// Where the points go: the plot area in pixels and the ranges it shows.
// The frequency range holds the middle 98% of the points with a margin, so
// that a few strays (a meteor, a burst of noise) do not flatten the track;
// points beyond it are drawn on its edge, in grey.
struct DopplerPlotFrame {
  int width = 0;
  int height = 0;
  int left = 0;  // the plot area
  int top = 0;
  int area_width = 0;
  int area_height = 0;
  std::int64_t first_ms = 0;
  std::int64_t last_ms = 0;
  double low_hz = 0;
  double high_hz = 0;

  int X(std::int64_t wall_ms) const;
  // Clamped to the area.
  int Y(double hz) const;
};
// For text cells of this height (the picture font's).
DopplerPlotFrame GetDopplerPlotFrame(std::span<const DopplerPoint> points, int text_height);
DopplerPlotFrame GetTrackPlotFrame(const DopplerTrack& track, int text_height);

// The frequency range that frame shows for these points: the middle 98%
// with a margin, at least a millihertz wide.
struct FrequencyRange {
  double low = 0;
  double high = 1;
};
FrequencyRange TrackFrequencyRange(std::span<const DopplerPoint> points);
// Of the points, the share left out at each end when fitting the range.
inline constexpr double kStrayShare = 0.01;
// The range shown for the values at those two shares.
FrequencyRange RangeAround(double low, double high);

// The time between labels on a time axis of width pixels over span_ms: the
// shortest round step (1, 2, 5, 10, 15, 30 seconds or minutes, 1, 2, 3, 6,
// 12 hours, whole days) whose labels are at least min_pixels apart.
std::int64_t TimeLabelStep(std::int64_t span_ms, int width, int min_pixels);
// "HH:MM", or "HH:MM:SS" for steps under a minute, of a WallMilliseconds value.
std::string TimeLabelText(std::int64_t wall_ms, std::int64_t step);

// selection: what the third title line says of the columns shown (none
// when empty).
IndexedBitmap DopplerPlot(std::span<const DopplerPoint> points, std::string_view title, bool utc,
                          std::string_view separator, std::string_view selection = {});
// The same picture while the track keeps its points; from its summary after,
// each bin's clusters drawn where its times and values put them.
IndexedBitmap DopplerTrackPlot(const DopplerTrack& track, std::string_view title, bool utc,
                               std::string_view separator, std::string_view selection = {});

inline constexpr Rgb kTrackColour = 0x1F3FBF;
inline constexpr Rgb kStrayColour = 0x909090;
inline constexpr Rgb kGridColour = 0xDCDCDC;
