/*
 * Composes the shareable dopplergram picture: title lines, framed image, frequency scale, time
 * strip and grey bar, all placed by one layout computed from the text height. The newest column's
 * settings govern the title, the scale and the bar, and columns recorded on another frequency axis
 * are resampled onto that one. The overview version first renders its span into an ordinary
 * picture with column times, then goes through the same drawing. ShowPlotLevelsIn computes the
 * layout again to find the two areas that hold levels.
 */
#include "display/dopplergram_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/frequency_scale.h"
#include "display/plot_texts.h"
#include "display/time_strip.h"
#include "dsp/spectrum_analyser.h"

namespace {

constexpr int kMargin = 8;
// One pixel column for each entry ColumnTimes can hold, so column x of the image and entry x of
// the times belong together.
constexpr int kImageWidth = ColumnTimes::kCapacity;
constexpr int kImageHeight = kDisplayBins;
constexpr int kScaleWidth = 64;
constexpr int kBarGap = 12;
constexpr int kBarWidth = 14;
constexpr int kBarLabelsWidth = 30;
constexpr int kTickLength = 4;
// Frequency labels at least this many rows apart.
constexpr int kScaleSpacing = 32;
// 255 / 42.7 log-power units (about 60 dB) span white to black.
constexpr double kGreyScale = 42.7;

void Blit(IndexedBitmap& to, int left, int top, const IndexedBitmap& from) {
  for (int y = 0; y < from.Height(); ++y)
    for (int x = 0; x < from.Width(); ++x) to.SetPixel(left + x, top + y, from.GetPixel(x, y));
}

// The outline just outside the area (left, top, width, height).
void Frame(IndexedBitmap& plot, int left, int top, int width, int height) {
  plot.SetPenColor(kBlack);
  plot.FrameRect(left - 1, top - 1, left + width + 1, top + height + 1);
}

// The grey bar: white at the bottom (level 0 of the picture's code) to black
// at the top, with ticks and labels every 10 dB (the levels of the columns'
// contrast when they have one).
void DrawGreyBar(IndexedBitmap& plot, const DopplergramPlotLayout& l, const ColumnSettings& s) {
  const int bottom = l.image_top + kImageHeight - 1;
  for (int row = 0; row < kImageHeight; ++row) {
    // Row 0 gives 0, drawn as Grey(255), white; the top row gives 255, drawn as Grey(0), black.
    const int v = int(std::lround(255.0 * row / (kImageHeight - 1)));
    for (int x = 0; x < l.bar_width; ++x)
      plot.SetPixel(l.bar_left + x, bottom - row, Grey(255 - v));
  }
  Frame(plot, l.bar_left, l.image_top, l.bar_width, kImageHeight);
  const int right = l.bar_left + l.bar_width;
  const int text_height = plot.TextHeight();
  // Where level db lies on the bar, 0 (white) to 255 (black).
  const auto place = [&s](double db) {
    // With black_db -20 and range_db 40, -60 dB lands on 0, -40 dB on 127.5 and -20 dB on 255.
    if (s.contrast)
      return (db - s.contrast->black_db + s.contrast->range_db) * 255 / s.contrast->range_db;
    // The inverse of GreyLevelDb, with 255 minus the grey as the result; the two must change
    // together or the labels leave their greys.
    return (db / 10 + double(s.gain)) * kGreyScale;
  };
  const double low =
      s.contrast ? s.contrast->black_db - s.contrast->range_db : GreyLevelDb(255, s.gain);
  const double high = s.contrast ? s.contrast->black_db : GreyLevelDb(0, s.gain);
  // Every 10 dB, as the fixed code's 60 dB are; a contrast's range with up
  // to ten labels at the finest of these steps.
  double step = 10;
  if (s.contrast) {
    // The steps run from coarse to fine and the last one that fits wins. A 40 dB range fits 20, 10
    // and 5 (8 steps) but not 2 (20 steps), so it is labelled every 5 dB.
    for (const double finer : {20.0, 10.0, 5.0, 2.0, 1.0})
      if ((high - low) / finer <= 10) step = finer;
  }
  // Starts at the first multiple of step inside the range, -30 for a low end of -37 and a step of
  // 10. The small allowance keeps a label that falls right on the top from being lost to rounding.
  for (double db = std::ceil(low / step) * step; db <= high + 1e-9; db += step) {
    const double v = place(db);
    const int y = bottom - int(std::lround(v * (kImageHeight - 1) / 255));
    plot.MoveTo(right, y);
    plot.LineTo(right + kTickLength, y);
    plot.TextOut(right + kTickLength + 2, y - text_height / 2, std::to_string(int(db)));
  }
  plot.TextOut(l.bar_left, l.image_top - text_height - 2, "dB");
}

// Gain and interval are left out because they do not move a row to another frequency.
bool SameAxis(const ColumnSettings& a, const ColumnSettings& b) {
  return a.centre == b.centre && a.output_rate == b.output_rate;
}

// Column x of the dopplergram, drawn with from, onto the plot's axis: each
// plot row gets the darkest of the column's rows within its bin.
void CopyColumnOnAxis(IndexedBitmap& plot, int left, int top, const IndexedBitmap& dopplergram,
                      int x, const ColumnSettings& from, const ColumnSettings& axis) {
  // Bins per hertz in the source column, and half the height in hertz of one plot row.
  const Extended to_bins = 256 / from.output_rate;
  const Extended half_row = axis.output_rate / 512;
  for (int y = 0; y < kImageHeight; ++y) {
    const Extended frequency =
        axis.centre + Extended(kCentreIndex - y) * axis.output_rate / 256;
    const auto index = [&](Extended f) { return (f - from.centre) * to_bins + kCentreIndex; };
    // The row's two edges as source bins, cut to the bins that exist. If the row lies wholly
    // outside the column's band, lowest ends above highest, the loop does not run and the pixel
    // stays white. With the same centre and an axis twice as wide as the column's, the edges lie
    // one bin to each side, so three bins are compared.
    const long lowest = std::max(0L, std::lround(static_cast<double>(index(frequency - half_row))));
    const long highest = std::min(long(kDisplayBins - 1),
                                  std::lround(static_cast<double>(index(frequency + half_row))));
    std::uint8_t grey = 255;
    for (long i = lowest; i <= highest; ++i) {
      // Bin i is stored at picture row kDisplayBins - 1 - i, as frequency rises upwards. In a grey
      // the colour channels are equal, so the low byte is the level.
      grey = std::min(grey, std::uint8_t(dopplergram.GetPixel(x, int(kDisplayBins - 1 - i)) & 0xFF));
    }
    plot.SetPixel(left + x, top + y, Grey(grey));
  }
}

}  // namespace

// At gain 0, white is 0 dB and black about 59.7 dB; each unit of gain lowers both by 10 dB.
double GreyLevelDb(int grey, Extended gain) {
  return 10 * ((255 - grey) / kGreyScale - double(gain));
}

DopplergramPlotLayout GetDopplergramPlotLayout(int text_height) {
  DopplergramPlotLayout l;
  l.title_top = kMargin;
  l.image_left = kMargin + 1;
  // Two title lines, then room for the "Hz" and "dB" captions over the frame.
  l.image_top = l.title_top + 3 * (text_height + 2) + 4;
  // The extra pixel here and in time_top is taken by the frame's outline, which lies outside the
  // image.
  l.scale_left = l.image_left + kImageWidth + 1;
  l.time_top = l.image_top + kImageHeight + 1;
  l.bar_left = l.scale_left + kScaleWidth + kBarGap;
  l.bar_width = kBarWidth;
  l.width = l.bar_left + kBarWidth + kTickLength + 2 + kBarLabelsWidth + kMargin;
  l.height = l.time_top + text_height + kTickLength + 2 + kMargin;
  return l;
}

IndexedBitmap DopplergramPlot(const IndexedBitmap& dopplergram, const ColumnTimes& columns,
                              const ColumnSettings& current, std::string_view title, bool utc,
                              std::string_view separator, std::string_view note,
                              std::optional<int> centre_decimals) {
  // The layout needs the font's height before the plot's size is known, so a one-pixel bitmap is
  // made just to ask for it.
  const int text_height = IndexedBitmap(1, 1, {kWhite}).TextHeight();
  const DopplergramPlotLayout l = GetDopplergramPlotLayout(text_height);
  IndexedBitmap plot(l.width, l.height, IndexedBitmap::GreyPalette());
  const ColumnSettings& settings = columns.Empty() ? current : columns.Newest().settings;

  std::string first_line = SettingsText(settings, separator, centre_decimals);
  if (!columns.Empty()) {
    first_line = SpanText(columns.At(0).time, columns.Newest().time, utc) + "  " + first_line;
  }
  bool retuned = false;
  // One column on another axis is enough to choose the wording below; changes of gain or interval
  // alone get the other text.
  for (int x = 0; x < columns.Size() && !retuned; ++x)
    retuned = !SameAxis(columns.At(x).settings, settings);
  std::string second_line(title);
  if (!columns.SettingsUniform()) {
    if (!second_line.empty()) second_line += "  ";
    second_line += retuned ? "(retuned within the span: each column is drawn at its own "
                             "frequencies; the title and greys are the last column's)"
                           : "(the settings changed within the span: the title and greys are "
                             "the last column's)";
  }
  if (!note.empty()) {
    if (!second_line.empty()) second_line += "  ";
    second_line += note;
  }
  plot.TextOut(l.image_left, l.title_top, first_line);
  plot.TextOut(l.image_left, l.title_top + text_height + 2, second_line);

  for (int x = 0; x < kImageWidth; ++x) {
    // The size check must come first: pixel columns past the last entry have no settings to look
    // up and are copied as they are.
    if (x < columns.Size() && !SameAxis(columns.At(x).settings, settings)) {
      CopyColumnOnAxis(plot, l.image_left, l.image_top, dopplergram, x, columns.At(x).settings,
                       settings);
      continue;
    }
    for (int y = 0; y < kImageHeight; ++y)
      plot.SetPixel(l.image_left + x, l.image_top + y, dopplergram.GetPixel(x, y));
  }
  Frame(plot, l.image_left, l.image_top, kImageWidth, kImageHeight);

  // Labels are centred on their rows: those that would stick out of the
  // frame's height are left out rather than cut.
  std::vector<ScaleLabel> labels;
  for (ScaleLabel& label :
       FrequencyScaleLabels(settings.centre, settings.output_rate, kScaleSpacing, separator)) {
    // Label indices count from the bottom, picture rows from the top. With a text height of 13,
    // labels within 6 rows of either end are dropped.
    const double row = kImageHeight - 1 - label.index;
    if (row >= text_height / 2 && row <= kImageHeight - 1 - text_height / 2) {
      labels.push_back(std::move(label));
    }
  }
  IndexedBitmap scale(kScaleWidth, kImageHeight, IndexedBitmap::GreyPalette());
  DrawVerticalScale(scale, 0, labels);
  Blit(plot, l.scale_left, l.image_top, scale);
  plot.TextOut(l.scale_left + kTickLength + 2, l.image_top - text_height - 2, "Hz");

  // Wider than the image by the outline and the frequency scale, so the strip has room to continue
  // under the scale.
  IndexedBitmap strip(kImageWidth + 1 + kScaleWidth, l.height - l.time_top - kMargin,
                      IndexedBitmap::GreyPalette());
  DrawTimeStrip(strip, 0, columns, utc);
  Blit(plot, l.image_left, l.time_top, strip);

  DrawGreyBar(plot, l, settings);
  return plot;
}

void ShowPlotLevelsIn(IndexedBitmap& plot, ColourMap map) {
  if (map == ColourMap::Grey) return;
  // Must give the same layout the plot was drawn with, so this relies on the plot's text height
  // being the one DopplergramPlot measured. Only the image and the bar are passed on, not the
  // titles, scale or time strip.
  const DopplergramPlotLayout l = GetDopplergramPlotLayout(plot.TextHeight());
  plot.ShowLevelsIn(map, {{l.image_left, l.image_top, kImageWidth, kImageHeight},
                          {l.bar_left, l.image_top, l.bar_width, kImageHeight}});
}

IndexedBitmap DopplergramPlot(const DopplergramOverview& overview, const ColumnSettings& current,
                              std::string_view title, bool utc, std::string_view separator) {
  IndexedBitmap picture(kImageWidth, kImageHeight, IndexedBitmap::GreyPalette());
  // Draw leaves the picture alone when the overview is empty, so it is made white beforehand.
  picture.SetBrushColor(kWhite);
  picture.FillRect(0, 0, kImageWidth, kImageHeight);
  const auto times = std::make_unique<ColumnTimes>();
  overview.Draw(picture, *times);
  // The width given to PixelText has to be the one just drawn, or the note would state the wrong
  // time per pixel. For an empty overview the note is empty and current supplies the settings.
  return DopplergramPlot(picture, *times, current, title, utc, separator,
                         overview.PixelText(kImageWidth, separator));
}
