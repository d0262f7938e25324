#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/column_times.h"
#include "dsp/spectrum_levels.h"
#include "picture/indexed_bitmap.h"

// A render's whole span of dopplergram columns at the width of its plot, in
// a fixed amount of memory however long the recording. Columns are kept in
// kBins bins of 2^k consecutive columns, each bin holding, row by row, the
// darkest grey of its columns: the strongest level, so that a ping of one
// column in a night is not averaged away. When the bins are full, pairs
// merge and k grows. A pixel of the plot then shows the darkest of the bins
// it covers; a bin is at most 0.4 of a pixel, so nothing moves by more than
// one pixel. Fewer columns than pixels are stretched over the width.
class DopplergramOverview {
 public:
  static constexpr int kBins = 4096;
  static constexpr int kRows = kDisplayBins;

  DopplergramOverview();

  // The view's column at x, drawn at stamp.
  void Add(const IndexedBitmap& view, int x, const ColumnStamp& stamp);

  std::int64_t Columns() const { return columns_; }

  // The span as width pixel columns: the greys (width x kRows, the view's
  // palette) and the time and settings of each pixel column, for the scales
  // and the time strip. Width at most ColumnTimes::kCapacity. A pixel is
  // stamped with its first column, the last pixel with the last column, so
  // that the span the plot names ends where the recording's columns end.
  void Draw(IndexedBitmap& picture, ColumnTimes& times) const;

  // What one pixel column of a plot of that width holds, for its title:
  // "one pixel 6.4 s, the strongest of its 50 columns".
  std::string PixelText(int width, std::string_view separator) const;

 private:
  void Merge();

  std::vector<std::array<std::uint8_t, kRows>> bins_;
  std::vector<ColumnStamp> stamps_;  // each bin's first column
  int shift_ = 0;                    // a bin holds 2^shift_ columns
  std::int64_t columns_ = 0;
  ColumnStamp last_stamp_{};
};
