/*
 * Keeps the spectrum greys of the latest slots drawn with equal settings and averages them column
 * by column. Add copies a picture in and drops the oldest slot once the stack is full; Mean only
 * reads.
 */
#include "display/slot_stack.h"

#include <algorithm>
#include <array>

#include "dsp/spectrum_levels.h"

void SlotStack::Add(const IndexedBitmap& picture, int columns, const ColumnSettings& settings) {
  if (settings_ && !(*settings_ == settings)) slots_.clear();
  settings_ = settings;
  // The oldest slot's buffer is reused for the newest.
  Slot slot;
  if (int(slots_.size()) >= depth_) {
    slot = std::move(slots_.front());
    slots_.pop_front();
  }
  // Limited to the picture's width, so that IndexAt is not asked for columns outside it.
  columns = std::clamp(columns, 0, picture.Width());
  slot.columns = columns;
  slot.greys.resize(std::size_t(columns) * kDisplayBins);
  for (int x = 0; x < columns; ++x) {
    for (int row = 0; row < kDisplayBins; ++row)
      slot.greys[std::size_t(x) * kDisplayBins + row] = picture.IndexAt(x, row);
  }
  slots_.push_back(std::move(slot));
}

IndexedBitmap SlotStack::Mean(const IndexedBitmap& newest) const {
  // Columns past the widest slot keep the newest picture's content.
  IndexedBitmap mean = newest;
  int widest = 0;
  for (const Slot& slot : slots_) widest = std::max(widest, slot.columns);
  std::array<std::uint8_t, kDisplayBins> greys{};
  for (int x = 0; x < widest; ++x) {
    for (int row = 0; row < kDisplayBins; ++row) {
      int sum = 0;
      int count = 0;
      for (const Slot& slot : slots_) {
        if (x >= slot.columns) continue;
        sum += slot.greys[std::size_t(x) * kDisplayBins + row];
        ++count;
      }
      // Some slot reaches x, so count is at least 1. Half the count rounds to nearest: greys 3, 4
      // and 4 sum to 11, and (11 + 1) / 3 gives 4.
      greys[row] = std::uint8_t((sum + count / 2) / count);
    }
    mean.SetColumnGreys(x, 0, greys);
  }
  return mean;
}
