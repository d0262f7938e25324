#pragma once

#include <array>
#include <optional>

#include "display/column_times.h"
#include "display/grey_contrast.h"
#include "dsp/spectrum_levels.h"

// The levels of the columns a dopplergram shows, as its picture holds them
// (column 0 the leftmost, row 0 the top), so that its greys can be drawn
// again under another contrast and Auto can find the levels in view. A
// fixed ring as ColumnTimes: nothing is allocated per column.
class ColumnLevels {
 public:
  // The column's levels in bels, each within 10^-11 of the extended level.
  using Column = std::array<double, kDisplayBins>;

  // A column was drawn right of the others (scrolling when full).
  void Push(const SpectrumLevels& levels);
  // A column without levels (a gap): Auto passes over it.
  void PushNone();
  void Clear() { size_ = 0; }

  int Size() const { return size_; }
  const Column& At(int column) const { return ring_[(start_ + column) % ColumnTimes::kCapacity]; }

 private:
  Column& NextColumn();

  std::array<Column, ColumnTimes::kCapacity> ring_{};
  int start_ = 0;
  int size_ = 0;
};

// Auto contrast from the columns in view: white at the median of their noise
// floors (each column's median level), black at the strongest levels (the
// 95th percentile of the columns' strongest levels, so that a few meteor
// pings do not wash the rest out), in whole dB, the range at least
// kMinContrastRangeDb. None when no column holds a level (silence, nothing
// drawn yet).
std::optional<GreyContrast> AutoContrast(const ColumnLevels& levels);
