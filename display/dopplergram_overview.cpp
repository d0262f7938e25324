/*
 * Condenses a growing run of dopplergram columns into a fixed set of bins and redraws the whole
 * run at a requested width. Add fills bins in order and calls Merge when all are full, which
 * halves their number and doubles what each holds. Draw and PixelText both work from the column
 * count, so the text describes the picture only when given the same width.
 */
#include "display/dopplergram_overview.h"

#include <algorithm>
#include <cmath>

#include "display/clock.h"
#include "dsp/number_text.h"

DopplergramOverview::DopplergramOverview() : bins_(kBins), stamps_(kBins) {}

void DopplergramOverview::Add(const IndexedBitmap& view, int x, const ColumnStamp& stamp) {
  // Merging happens only when every bin is complete, so the next column always starts a new bin:
  // at 4096 columns the shift becomes 1 and filling goes on at bin 2048.
  if ((columns_ >> shift_) == kBins) Merge();
  const std::size_t bin = std::size_t(columns_ >> shift_);
  std::array<std::uint8_t, kRows>& greys = bins_[bin];
  // A bin's first column overwrites it rather than being compared with it, because after a Merge
  // the upper half still holds old greys.
  if ((columns_ & ((std::int64_t{1} << shift_) - 1)) == 0) {
    stamps_[bin] = stamp;
    for (int y = 0; y < kRows; ++y) greys[std::size_t(y)] = view.IndexAt(x, y);
  } else {
    for (int y = 0; y < kRows; ++y)
      greys[std::size_t(y)] = std::min(greys[std::size_t(y)], view.IndexAt(x, y));
  }
  last_stamp_ = stamp;
  ++columns_;
}

void DopplergramOverview::Merge() {
  // Safe in place only in ascending order: bin i is written after the bins it replaces have been
  // read.
  for (std::size_t i = 0; i < kBins / 2; ++i) {
    for (int y = 0; y < kRows; ++y)
      bins_[i][std::size_t(y)] = std::min(bins_[2 * i][std::size_t(y)], bins_[2 * i + 1][std::size_t(y)]);
    stamps_[i] = stamps_[2 * i];
  }
  ++shift_;
}

void DopplergramOverview::Draw(IndexedBitmap& picture, ColumnTimes& times) const {
  const int width = picture.Width();
  // Cleared before the empty check, so times never keeps old stamps; the picture itself is left
  // untouched when there are no columns.
  times.Clear();
  if (columns_ == 0) return;
  std::array<std::uint8_t, kRows> greys;
  for (int p = 0; p < width; ++p) {
    const std::int64_t first = std::int64_t(p) * columns_ / width;
    // At least one column per pixel, which repeats columns when there are fewer than pixels. With
    // 10000 columns on 1000 pixels, pixel 3 covers columns 30 to 39, in bins 7 to 9 at shift 2.
    const std::int64_t end = std::max(first + 1, std::int64_t(p + 1) * columns_ / width);
    const std::size_t first_bin = std::size_t(first >> shift_);
    const std::size_t last_bin = std::size_t((end - 1) >> shift_);
    greys = bins_[first_bin];
    for (std::size_t bin = first_bin + 1; bin <= last_bin; ++bin)
      for (int y = 0; y < kRows; ++y) greys[std::size_t(y)] = std::min(greys[std::size_t(y)], bins_[bin][std::size_t(y)]);
    picture.SetColumnGreys(p, 0, greys);
    times.Push(p == width - 1 ? last_stamp_ : stamps_[first_bin]);
  }
}

std::string DopplergramOverview::PixelText(int width, std::string_view separator) const {
  if (columns_ == 0) return {};
  // The mean spacing divides by the gaps, one fewer than the columns: 3001 columns over 300 s are
  // 0.1 s apart, and at width 1000 a pixel holds 3.001 of them, 0.300 s.
  const ColumnStamp& first = stamps_[0];
  // A single column: the length its interval of 32 ms ticks gives it.
  const double column_seconds =
      columns_ < 2 ? 0.032 * first.settings.interval
                   : double(WallMilliseconds(ToUtc(last_stamp_.time)) -
                            WallMilliseconds(ToUtc(first.time))) /
                         1000 / double(columns_ - 1);
  const double columns_per_pixel = double(columns_) / width;
  const double seconds = column_seconds * columns_per_pixel;
  std::string text = "one pixel " + FormatFixed(seconds, seconds < 10 ? 3 : 1, separator) + " s";
  if (columns_per_pixel > 1) {
    text += ", the strongest of its " +
            FormatFixed(columns_per_pixel, columns_per_pixel < 10 ? 1 : 0, separator) + " columns";
  }
  return text;
}
