#include "dsp/peak_estimate.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/receiver_state.h"
#include "dsp/spectrum_analyser.h"

Extended InterpolatedPeakOffset(Extended left, Extended peak, Extended right) {
  const Extended curvature = left - 2 * peak + right;
  if (!(curvature < 0) || !std::isfinite(curvature)) return 0;
  const Extended offset = (left - right) / (2 * curvature);
  return std::clamp<Extended>(offset, -0.5L, 0.5L);
}

Extended FinePeakFrequency(int peak_index) {
  // The neighbours of the edge bins are computed too, just not shown.
  const Extended offset = InterpolatedPeakOffset(
      DisplayLevel(peak_index - 1), DisplayLevel(peak_index), DisplayLevel(peak_index + 1));
  return (Extended(peak_index - kCentreIndex) + offset) * Rx.OutputRate / 256 + Rx.CentreFreq;
}

Extended DisplayedNoiseFloor() {
  std::array<Extended, kDisplayBins> levels;
  for (int i = 0; i < kDisplayBins; ++i) levels[i] = DisplayLevel(i);
  auto middle = levels.begin() + kDisplayBins / 2;
  std::nth_element(levels.begin(), middle, levels.end());
  return *middle;
}
