#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "display/column_times.h"
#include "picture/indexed_bitmap.h"

// --stack N: the mean of the last N slots' dopplergrams, column for column.
// Slots start on the clock, so column x of each holds the same moment of its
// slot; averaging the greys of the spectrum rows averages the levels in dB
// (a grey is a level on a linear scale), which leaves a steady carrier where
// it is and narrows the noise around it, so a beacon too weak to show in one
// slot stands out of the mean of several.
class SlotStack {
 public:
  explicit SlotStack(int depth) : depth_(depth) {}

  // A slot's picture whose first `columns` columns were drawn with these
  // settings. A picture of other settings (a retune, another contrast)
  // starts the stack afresh: its levels do not compare.
  void Add(const IndexedBitmap& picture, int columns, const ColumnSettings& settings);
  int Slots() const { return int(slots_.size()); }
  void Clear() { slots_.clear(); }

  // The newest slot's picture with each drawn column's spectrum rows the
  // rounded mean of that column in the slots that have it.
  IndexedBitmap Mean(const IndexedBitmap& newest) const;

 private:
  struct Slot {
    std::vector<std::uint8_t> greys;  // column after column, kDisplayBins each
    int columns = 0;
  };
  int depth_;
  std::deque<Slot> slots_;
  std::optional<ColumnSettings> settings_;
};
