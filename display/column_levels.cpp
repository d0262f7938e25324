/*
 * Keeps the levels of the latest columns in a ring and picks a grey contrast from them: white from
 * the median of the columns' medians, black from near the top of their peaks. Columns without a
 * level take a place in the ring but no part in the contrast.
 */
#include "display/column_levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/nearest_int.h"
#include "dsp/spectrum_levels.h"

namespace {

// Silence and an empty history read -999 bels or less: no level at all.
constexpr double kNoLevel = -900;

// The k-th lowest of values (0-based), which it reorders.
double KthLowest(std::vector<double>& values, std::size_t k) {
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
  return values[k];
}

}  // namespace

ColumnLevels::Column& ColumnLevels::NextColumn() {
  constexpr int kCapacity = ColumnTimes::kCapacity;
  if (size_ == kCapacity) {
    // The oldest column is dropped and its storage handed out again with its old values, so the
    // caller must fill every row.
    start_ = (start_ + 1) % kCapacity;
    --size_;
  }
  ++size_;
  return ring_[(start_ + size_ - 1) % kCapacity];
}

void ColumnLevels::Push(const SpectrumLevels& levels) {
  Column& column = NextColumn();
  // Row 0 is the top: the highest display index.
  for (int i = 0; i < kDisplayBins; ++i) column[kDisplayBins - 1 - i] = levels.Quick(i);
}

void ColumnLevels::PushNone() {
  // Twice the limit, -1800, lies below it, so AutoContrast skips these rows.
  NextColumn().fill(2 * kNoLevel);
}

std::optional<GreyContrast> AutoContrast(const ColumnLevels& levels) {
  std::vector<double> floors;
  std::vector<double> peaks;
  std::vector<double> column;
  for (int x = 0; x < levels.Size(); ++x) {
    column.clear();
    for (const double level : levels.At(x))
      if (level > kNoLevel) column.push_back(level);
    if (column.empty()) continue;
    peaks.push_back(*std::max_element(column.begin(), column.end()));
    floors.push_back(KthLowest(column, (column.size() - 1) / 2));
  }
  if (floors.empty()) return std::nullopt;
  const double white = KthLowest(floors, (floors.size() - 1) / 2) * 10;
  // Of 101 peaks this takes index 95, so the five loudest columns do not set the black level;
  // times 10 turns bels into decibels.
  const double black = KthLowest(peaks, (peaks.size() - 1) * 95 / 100) * 10;
  GreyContrast contrast;
  contrast.black_db = std::clamp(NearestInt(black), kMinContrastBlackDb, kMaxContrastBlackDb);
  contrast.range_db =
      std::clamp(contrast.black_db - NearestInt(white), kMinContrastRangeDb, kMaxContrastRangeDb);
  return contrast;
}
