/*
 * Draws peak frequencies against time in a picture of fixed size, point by point or, when a
 * track's Exact() is false, from its bins and clusters. Both ways first build a DopplerPlotFrame
 * from the text height, the frequency range and the first and last times; the axes, lines and dots
 * then find their pixels through its X and Y. The range is set with a share of the points at each
 * end left aside, so that a few strays do not squeeze the track flat. Strays are drawn in their
 * own colour on the edge of the area.
 */
#include "display/doppler_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "display/column_times.h"
#include "display/doppler_track.h"
#include "display/frequency_scale.h"
#include "display/plot_texts.h"
#include "dsp/number_text.h"

namespace {

constexpr int kWidth = 936;
constexpr int kHeight = 440;
constexpr int kMargin = 8;
constexpr int kFrequencyLabelsWidth = 76;
constexpr int kTickLength = 4;
// Labels at least this far apart.
constexpr int kMinRowsPerLabel = 36;
constexpr int kMinColumnsPerLabel = 90;
// The narrowest frequency range shown, Hz: a tenth of a millihertz a label.
constexpr double kNarrowestRange = 0.001;

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
// Must stay in ascending order: TimeLabelStep takes the first step that is wide enough, and goes
// on in whole days after the last.
constexpr std::int64_t kTimeSteps[] = {
    kSecond, 2 * kSecond, 5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond,
    kMinute, 2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
    kHour,   2 * kHour,   3 * kHour,   6 * kHour,    12 * kHour,   kDay};

// Lies one pixel outside the area on each side, so that it does not cover dots on the edge.
void FrameArea(IndexedBitmap& plot, const DopplerPlotFrame& f) {
  plot.SetPenColor(kBlack);
  plot.FrameRect(f.left - 1, f.top - 1, f.left + f.area_width + 1, f.top + f.area_height + 1);
}

void DrawFrequencyAxis(IndexedBitmap& plot, const DopplerPlotFrame& f, std::string_view separator) {
  const int text_height = plot.TextHeight();
  const double range = f.high_hz - f.low_hz;
  int decimals = 0;
  // The quotient is the frequency that kMinRowsPerLabel rows cover: a range of 10 Hz over 360 rows
  // asks for a step of about 1 Hz. RoundStep also sets the decimals the labels need.
  const double step =
      double(RoundStep(range * kMinRowsPerLabel / std::max(f.area_height, 1), decimals));
  // Counts in whole steps, so the grid lies on multiples of the step and rounding errors do not
  // add up: from 3.3 Hz with step 0.5, k starts at 7, which is 3.5 Hz.
  for (double k = std::ceil(f.low_hz / step); k * step <= f.high_hz; ++k) {
    const double hz = k * step;
    const int y = f.Y(hz);
    plot.SetPenColor(kGridColour);
    plot.MoveTo(f.left, y);
    plot.LineTo(f.left + f.area_width, y);
    plot.SetPenColor(kBlack);
    plot.MoveTo(f.left - 1 - kTickLength, y);
    plot.LineTo(f.left - 1, y);
    const std::string text = FormatFixed(hz, decimals, separator);
    plot.TextOut(f.left - 3 - kTickLength - plot.TextWidth(text), y - text_height / 2, text);
  }
  plot.TextOut(f.left - 3 - kTickLength - plot.TextWidth("Hz"), f.top - text_height - 4, "Hz");
}

void DrawTimeAxis(IndexedBitmap& plot, const DopplerPlotFrame& f, bool utc) {
  const std::int64_t step =
      TimeLabelStep(f.last_ms - f.first_ms, f.area_width, kMinColumnsPerLabel);
  const int bottom = f.top + f.area_height;
  const char* zone = ZoneName(utc);
  const int zone_left = f.left + f.area_width - plot.TextWidth(zone);
  const int label_top = bottom + kTickLength + 2;
  plot.TextOut(zone_left, label_top + plot.TextHeight() + 2, zone);
  // Adding step - 1 rounds up to the first multiple inside the span: from 61000 ms with a step of
  // 60000, k starts at 2. A span that begins on a multiple gets its label there.
  for (std::int64_t k = PeriodNumber(f.first_ms + step - 1, step); k * step <= f.last_ms; ++k) {
    const int x = f.X(k * step);
    plot.SetPenColor(kGridColour);
    plot.MoveTo(x, f.top);
    plot.LineTo(x, bottom);
    plot.SetPenColor(kBlack);
    plot.MoveTo(x, bottom);
    plot.LineTo(x, bottom + kTickLength);
    const std::string text = TimeLabelText(k * step, step);
    const int width = plot.TextWidth(text);
    // A label near either end is shifted to stay whole within the picture, so it may not be
    // centred on its tick.
    plot.TextOut(std::clamp(x - width / 2, 0, f.width - width), label_top, text);
  }
}

// Leaves room for three lines of text above the area and two below. With a text height of 14 the
// area starts at (84, 60) and is 836 by 336 pixels.
DopplerPlotFrame PlotFrame(int text_height, FrequencyRange range, std::int64_t first_ms,
                           std::int64_t last_ms) {
  DopplerPlotFrame f;
  f.width = kWidth;
  f.height = kHeight;
  f.left = kMargin + kFrequencyLabelsWidth;
  f.top = kMargin + 3 * (text_height + 2) + 4;
  f.area_width = kWidth - f.left - 2 * kMargin;
  f.area_height = kHeight - f.top - kMargin - 2 * (text_height + 2) - kTickLength;
  f.low_hz = range.low;
  f.high_hz = range.high;
  f.first_ms = first_ms;
  f.last_ms = last_ms;
  return f;
}

IndexedBitmap EmptyPlot() {
  return IndexedBitmap(kWidth, kHeight, {kWhite, kBlack, kGridColour, kTrackColour, kStrayColour});
}

// The titles, the axes and the frame: all but the points.
void DrawAxes(IndexedBitmap& plot, const DopplerPlotFrame& f, bool any_points,
              std::string_view title, bool utc, std::string_view separator,
              std::string_view selection) {
  // Without points there is no time span, so the span in the first line and the time axis are both
  // left out; the frequency axis is still drawn.
  const int text_height = plot.TextHeight();
  std::string first_line = "Refined peak frequency";
  if (any_points) {
    // The times are in the zone shown already (offset 0): no conversion.
    first_line +=
        "  " + SpanText(FromWallMilliseconds(f.first_ms), FromWallMilliseconds(f.last_ms), utc);
  }
  plot.TextOut(kMargin, kMargin, first_line);
  plot.TextOut(kMargin, kMargin + text_height + 2, title);
  // Above the area, right of the axis's unit.
  plot.TextOut(f.left, f.top - text_height - 4, selection);
  DrawFrequencyAxis(plot, f, separator);
  if (any_points) DrawTimeAxis(plot, f, utc);
  FrameArea(plot, f);
}

// The clusters of a summarised track as dots three pixels wide over the
// columns their bin's times span: the parts beyond the range (strays) on its
// edge, or the parts inside it (the track). A cluster with fewer points than
// rows between its ends gets as many dots as it has points, spread evenly
// from end to end: joined strays stay dots, not a line.
void DrawClusters(IndexedBitmap& plot, const DopplerPlotFrame& f, const DopplerTrack& track,
                  bool strays) {
  // The last places where a dot three pixels wide still ends inside the area.
  const int last_x = f.left + f.area_width - 3;
  const int last_y = f.top + f.area_height - 3;
  const auto inside = [](int at, int first, int last) { return std::clamp(at - 1, first, last); };
  plot.SetBrushColor(strays ? kStrayColour : kTrackColour);
  for (const DopplerTrack::Bin& bin : track.Bins()) {
    if (bin.clusters == 0) continue;
    const int x0 = inside(f.X(bin.first_ms), f.left, last_x);
    const int x1 = inside(f.X(bin.last_ms), f.left, last_x) + 3;
    const auto rows = [&](int top, int bottom) {
      plot.FillRect(x0, inside(top, f.top, last_y), x1, inside(bottom, f.top, last_y) + 3);
    };
    for (int i = 0; i < bin.clusters; ++i) {
      const DopplerTrack::Cluster& c = bin.cluster[i];
      // A cluster that reaches beyond both ends of the range gets a dot on both edges. Y holds
      // values beyond the range to the edge row, so the true frequency can be passed.
      if (strays) {
        if (c.low < f.low_hz) rows(f.Y(c.low), f.Y(c.low));
        if (c.high > f.high_hz) rows(f.Y(c.high), f.Y(c.high));
        continue;
      }
      const double low = std::max(c.low, f.low_hz);
      const double high = std::min(c.high, f.high_hz);
      // The cluster lies wholly outside the range, so only the pass for strays shows it.
      if (low > high) continue;
      const int top = f.Y(high);
      const int span = f.Y(low) - top;
      // With at least as many points as rows the cluster is filled solid. A single point also goes
      // this way, because the spacing below divides by count - 1.
      if (c.count > std::uint32_t(span) || c.count < 2) {
        rows(top, top + span);
        continue;
      }
      for (std::uint32_t k = 0; k < c.count; ++k) {
        // Puts the first dot at the top and the last at the bottom: 3 points over a span of 10
        // rows land at offsets 0, 5 and 10.
        const int y = top + int(std::lround(double(k) * span / double(c.count - 1)));
        rows(y, y);
      }
    }
  }
}

// A line from the main cluster (the most values) of each bin to that of the
// next when both hold values inside the range. A bin spans several columns,
// so it stands for their joins: a column left out alone does not break the
// line, a stretch with no point for a whole bin does.
void LinkClusters(IndexedBitmap& plot, const DopplerPlotFrame& f, const DopplerTrack& track) {
  plot.SetPenColor(kTrackColour);
  bool linked = false;
  for (const DopplerTrack::Bin& bin : track.Bins()) {
    const DopplerTrack::Cluster* main = nullptr;
    for (int i = 0; i < bin.clusters; ++i) {
      // Of clusters with equal counts the first is kept.
      if (main == nullptr || bin.cluster[i].count > main->count) main = &bin.cluster[i];
    }
    // The middle of the cluster stands for it, so a cluster that is partly outside the range can
    // still be linked.
    const double hz = main == nullptr ? 0 : (main->low + main->high) / 2;
    if (main == nullptr || hz < f.low_hz || hz > f.high_hz) {
      linked = false;
      continue;
    }
    const int x = f.X((bin.first_ms + bin.last_ms) / 2);
    if (linked) {
      // Goes on from where the bin before left the pen, so nothing else may move the pen within
      // this loop.
      plot.LineTo(x, f.Y(hz));
    } else {
      plot.MoveTo(x, f.Y(hz));
    }
    linked = true;
  }
}

// A dot of three by three pixels around (x, y), inside the area.
void Dot(IndexedBitmap& plot, const DopplerPlotFrame& f, int x, int y) {
  const int x0 = std::clamp(x - 1, f.left, f.left + f.area_width - 3);
  const int y0 = std::clamp(y - 1, f.top, f.top + f.area_height - 3);
  plot.FillRect(x0, y0, x0 + 3, y0 + 3);
}

bool InRange(const DopplerPlotFrame& f, const DopplerPoint& p) {
  // Both ends of the range count as inside. A frequency that is not a number fails both
  // comparisons, so no line is drawn to it.
  return p.hz >= f.low_hz && p.hz <= f.high_hz;
}

}  // namespace

DopplerPoint MakeDopplerPoint(const LocalTime& time, Extended hz, bool utc) {
  return {WallMilliseconds(InZone(time, utc)), double(hz)};
}

int DopplerPlotFrame::X(std::int64_t wall_ms) const {
  const std::int64_t span = last_ms - first_ms;
  // A single time, or several equal ones, goes to the middle, which also avoids dividing by zero.
  if (span <= 0) return left + area_width / 2;
  // Scaled by area_width - 1, so that last_ms falls on the last column inside the area: with 836
  // columns the offsets run from 0 to 835.
  return left + int(std::lround(double(wall_ms - first_ms) / double(span) * (area_width - 1)));
}

int DopplerPlotFrame::Y(double hz) const {
  const double fraction = (hz - low_hz) / (high_hz - low_hz);
  // Row 0 is the highest frequency. With 336 rows, a value a quarter of the way up the range lands
  // on row 251; values beyond the range stop at the first or last row.
  const int row = int(std::lround((1 - std::clamp(fraction, 0.0, 1.0)) * (area_height - 1)));
  return top + row;
}

DopplerPlotFrame GetDopplerPlotFrame(std::span<const DopplerPoint> points, int text_height) {
  if (points.empty()) return PlotFrame(text_height, TrackFrequencyRange(points), 0, 0);
  // Searches for both ends rather than taking the first and last point, since times can run
  // backwards when a clock is set.
  const auto [earliest, latest] = std::minmax_element(
      points.begin(), points.end(),
      [](const DopplerPoint& a, const DopplerPoint& b) { return a.wall_ms < b.wall_ms; });
  return PlotFrame(text_height, TrackFrequencyRange(points), earliest->wall_ms, latest->wall_ms);
}

DopplerPlotFrame GetTrackPlotFrame(const DopplerTrack& track, int text_height) {
  if (track.Exact()) return GetDopplerPlotFrame(track.Points(), text_height);
  return PlotFrame(text_height, track.Range(), track.FirstMs(), track.LastMs());
}

FrequencyRange TrackFrequencyRange(std::span<const DopplerPoint> points) {
  std::vector<double> hz;
  hz.reserve(points.size());
  for (const DopplerPoint& p : points) {
    // Values that are not finite must stay out: a NaN has no place in the order nth_element relies
    // on, and an infinity could stretch the range without end.
    if (std::isfinite(p.hz)) hz.push_back(p.hz);
  }
  if (hz.empty()) return {};
  const auto at = [&hz](double share) {
    // The index is rounded down: a share of 0.5 among 5 values picks index 2. nth_element reorders
    // hz, which does no harm to the second call, as it accepts the values in whatever order they
    // are.
    const auto nth = hz.begin() + std::ptrdiff_t(share * double(hz.size() - 1));
    std::nth_element(hz.begin(), nth, hz.end());
    return *nth;
  };
  return RangeAround(at(kStrayShare), at(1 - kStrayShare));
}

FrequencyRange RangeAround(double low, double high) {
  const double middle = (low + high) / 2;
  // Adds a twentieth of the width at each end: 1000 to 1010 Hz becomes 999.5 to 1010.5. Equal
  // values still get a range kNarrowestRange wide, so that Y does not divide by zero.
  const double half = std::max((high - low) * 0.55, kNarrowestRange / 2);
  return {middle - half, middle + half};
}

std::int64_t TimeLabelStep(std::int64_t span_ms, int width, int min_pixels) {
  // At least 1 ms, since a single point has a span of zero and the span is a divisor.
  const double span = double(std::max<std::int64_t>(span_ms, 1));
  const auto wide_enough = [&](std::int64_t step) {
    return double(step) / span * width >= min_pixels;
  };
  // For an hour over 836 pixels at least 90 apart, 5 minutes would give about 70 pixels and 10
  // minutes about 139, so the step is 10 minutes.
  for (std::int64_t step : kTimeSteps) {
    if (wide_enough(step)) return step;
  }
  // One day has failed already, so at least one more is added: 20 days over 836 pixels with 90
  // between labels take steps of 3 days.
  std::int64_t step = kDay;
  while (!wide_enough(step)) step += kDay;
  return step;
}

std::string TimeLabelText(std::int64_t wall_ms, std::int64_t step) {
  const LocalTime t = FromWallMilliseconds(wall_ms);
  char text[16];
  // Seconds are shown only when the labels can differ in them; from a minute up every step is a
  // whole number of minutes.
  if (step < kMinute) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
  }
  return text;
}

IndexedBitmap DopplerPlot(std::span<const DopplerPoint> points, std::string_view title, bool utc,
                          std::string_view separator, std::string_view selection) {
  IndexedBitmap plot = EmptyPlot();
  const DopplerPlotFrame f = GetDopplerPlotFrame(points, plot.TextHeight());
  DrawAxes(plot, f, !points.empty(), title, utc, separator, selection);
  // The lines first, under the dots; none to a stray, which sits on the edge
  // rather than where it was.
  plot.SetPenColor(kTrackColour);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const DopplerPoint& from = points[i - 1];
    const DopplerPoint& to = points[i];
    // The flag belongs to the later point of a pair and speaks of the one just before it, so
    // points must keep the order in which they were made.
    if (!to.joined || !InRange(f, from) || !InRange(f, to)) continue;
    plot.MoveTo(f.X(from.wall_ms), f.Y(from.hz));
    plot.LineTo(f.X(to.wall_ms), f.Y(to.hz));
  }
  for (const DopplerPoint& p : points) {
    // A point without a finite frequency has no row, but its time still counts in the frame's
    // span.
    if (!std::isfinite(p.hz)) continue;
    plot.SetBrushColor(InRange(f, p) ? kTrackColour : kStrayColour);
    Dot(plot, f, f.X(p.wall_ms), f.Y(p.hz));
  }
  return plot;
}

IndexedBitmap DopplerTrackPlot(const DopplerTrack& track, std::string_view title, bool utc,
                               std::string_view separator, std::string_view selection) {
  // While the track still has its points, the picture is the same as DopplerPlot makes from them.
  if (track.Exact()) return DopplerPlot(track.Points(), title, utc, separator, selection);
  IndexedBitmap plot = EmptyPlot();
  const DopplerPlotFrame f = GetTrackPlotFrame(track, plot.TextHeight());
  DrawAxes(plot, f, !track.Empty(), title, utc, separator, selection);
  // The strays first: a grey dot on the edge never hides the track.
  DrawClusters(plot, f, track, true);
  // Links come before the track's own dots, so that the dots lie on top of the lines.
  LinkClusters(plot, f, track);
  DrawClusters(plot, f, track, false);
  return plot;
}
