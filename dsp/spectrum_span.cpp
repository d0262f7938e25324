#include <algorithm>

#include "dsp/receiver.h"

void Receiver::EntrySpacing(std::int64_t& newest_back, std::int64_t& spacing,
                            std::int64_t& span) const {
  const ReceiverSettings& s = settings_;
  const DownConverterState& r = chain_;
  // The main filter made the newest entry DecimationCount of its inputs ago.
  const std::int64_t filter_span = std::int64_t(s.FilterLength) - 1;
  if (s.WideMode) {
    newest_back = r.DecimationCount;
    spacing = s.DecimationFactor;
    span = filter_span;
    return;
  }
  // Its inputs come from the pre-decimator, one every kPreDecimation
  // samples, the last PreCount samples ago.
  newest_back = r.PreCount + std::int64_t(kPreDecimation) * r.DecimationCount;
  spacing = std::int64_t(kPreDecimation) * s.DecimationFactor;
  span = kPreDecimation * filter_span + (kPreRingLength - 1);
}

Extended Receiver::SpectrumMiddleLag(std::int32_t n) const {
  std::int64_t newest_back = 0;
  std::int64_t spacing = 0;
  std::int64_t span = 0;
  EntrySpacing(newest_back, spacing, span);
  // Entry n / 2 from the oldest is n / 2 - 1 before the newest; a symmetric
  // filter's output is its input half its span back.
  return Extended(newest_back) + (Extended(n) / 2 - 1) * Extended(spacing) + Extended(span) / 2;
}

std::int64_t Receiver::SpectrumReach(std::int32_t n) const {
  std::int64_t newest_back = 0;
  std::int64_t spacing = 0;
  std::int64_t span = 0;
  EntrySpacing(newest_back, spacing, span);
  // The oldest entry weighs nothing; the one after it is the oldest that counts.
  const std::int64_t entries_back = std::max<std::int64_t>(n - 2, 0);
  return newest_back + entries_back * spacing + span + 1;
}
