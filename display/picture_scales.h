#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display/column_times.h"
#include "display/time_strip.h"
#include "dsp/extended.h"
#include "picture/indexed_bitmap.h"

// The scales drawn around the two pictures, which stay as they are: the
// frequency scale under the spectrum (its columns) and beside the dopplergram
// (its rows), and the time strip under the dopplergram. Each is a picture of
// its own for the window to show; they follow every retune and every column.
class PictureScales {
 public:
  // Room left and right of the spectrum's 205 columns for the edge labels.
  static constexpr int kSpectrumMargin = 24;
  static constexpr int kStripHeight = 20;
  static constexpr int kDopplergramScaleWidth = 58;
  static constexpr int kDopplergramHeight = 237;

  PictureScales();

  // kSpectrumMargin + 205 + kSpectrumMargin wide, under the spectrum.
  const IndexedBitmap& SpectrumScale() const { return spectrum_scale_; }
  // Beside the dopplergram, as tall as its picture.
  const IndexedBitmap& DopplergramScale() const { return dopplergram_scale_; }
  // Under the dopplergram and its scale.
  const IndexedBitmap& TimeStrip() const { return time_strip_; }

  // Draws both frequency scales for these settings, unless they are the
  // ones drawn last. True when they were drawn.
  bool Tune(Extended centre, Extended output_rate, std::string_view separator);
  // Draws the time strip for the columns the dopplergram shows.
  void DrawTimes(const ColumnTimes& columns, bool utc);

 private:
  IndexedBitmap spectrum_scale_;
  IndexedBitmap dopplergram_scale_;
  IndexedBitmap time_strip_;
  std::vector<TimeMark> marks_;
  bool tuned_ = false;
  Extended centre_ = 0;
  Extended output_rate_ = 0;
  std::string separator_;
};
