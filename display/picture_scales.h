#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/column_times.h"
#include "display/time_strip.h"
#include "dsp/extended.h"
#include "picture/indexed_bitmap.h"

// The scales drawn around the two pictures, which stay as they are: the
// frequency scale under the spectrum (its columns) and beside the dopplergram
// (its rows), each ending in "Hz", the level scale in dB left of the
// spectrum (its grid lines) and the time strip under the dopplergram. Each
// is a picture of its own for the window to show; they follow every retune,
// every change of gain and every column.
class PictureScales {
 public:
  // Room left and right of the spectrum's 205 columns for the edge labels.
  static constexpr int kSpectrumMargin = 24;
  // Room right of the spectrum scale for its unit.
  static constexpr int kSpectrumUnitWidth = 18;
  static constexpr int kLevelScaleWidth = 24;
  static constexpr int kSpectrumHeight = 166;
  static constexpr int kStripHeight = 20;
  static constexpr int kDopplergramScaleWidth = 58;
  static constexpr int kDopplergramHeight = 237;

  PictureScales();

  // kSpectrumMargin + 205 + kSpectrumMargin + kSpectrumUnitWidth wide,
  // under the spectrum.
  const IndexedBitmap& SpectrumScale() const { return spectrum_scale_; }
  // Beside the dopplergram, as tall as its picture.
  const IndexedBitmap& DopplergramScale() const { return dopplergram_scale_; }
  // Left of the spectrum, as tall as it: the dB of its grid lines.
  const IndexedBitmap& LevelScale() const { return level_scale_; }
  // Under the dopplergram and its scale.
  const IndexedBitmap& TimeStrip() const { return time_strip_; }

  // Draws both frequency scales for these settings, unless they are the
  // ones drawn last. True when they were drawn.
  bool Tune(Extended centre, Extended output_rate, std::string_view separator);
  // Draws the level scale for this display gain (steps of 10 dB), unless it
  // is the one drawn last. True when it was drawn.
  bool SetGain(Extended gain);
  // Draws the time strip for the columns the dopplergram shows, with a
  // mark under each echo of echoes still on screen when echoes are given.
  void DrawTimes(const ColumnTimes& columns, bool utc, const CountedEchoes* echoes = nullptr);

 private:
  IndexedBitmap spectrum_scale_;
  IndexedBitmap dopplergram_scale_;
  IndexedBitmap level_scale_;
  IndexedBitmap time_strip_;
  std::vector<TimeMark> marks_;
  bool tuned_ = false;
  Extended centre_ = 0;
  Extended output_rate_ = 0;
  std::string separator_;
  std::optional<Extended> gain_;
};
