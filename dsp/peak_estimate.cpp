/*
 * Refines a spectrum peak between bins and takes the noise floor from levels the receiver has
 * already computed.
 */
#include "dsp/peak_estimate.h"

#include <algorithm>
#include <cmath>

#include "dsp/hann_peak.h"
#include "dsp/receiver.h"

Extended InterpolatedPeakOffset(Extended left, Extended peak, Extended right) {
  const Extended curvature = left - 2 * peak + right;
  // The negated test also stops a NaN; a silent neighbour makes the curvature infinite and would
  // give NaN below.
  if (!(curvature < 0) || !std::isfinite(curvature)) return 0;
  // Levels 1, 3, 2 give curvature -3 and offset +1/6, toward the stronger right side.
  const Extended offset = (left - right) / (2 * curvature);
  return std::clamp<Extended>(offset, -0.5L, 0.5L);
}

Extended FinePeakFrequency(const Receiver& receiver, int peak_index, int transform_length) {
  // The neighbours of the edge bins are computed too, just not shown.
  const Extended offset =
      HannPeakOffset(receiver.DisplayLevel(peak_index - 1), receiver.DisplayLevel(peak_index),
                     receiver.DisplayLevel(peak_index + 1), transform_length);
  return (Extended(peak_index - kCentreIndex) + offset) * receiver.OutputRate() / 256 +
         receiver.CentreFreq();
}

Extended DisplayedNoiseFloor(const Receiver& receiver) {
  return MedianLevel(receiver.Levels());
}
