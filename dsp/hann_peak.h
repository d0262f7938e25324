#pragma once

#include "dsp/extended.h"

// The frequency of a single tone between two bins of a Hann-windowed
// spectrum, from the levels of its strongest bin and that bin's neighbours.
//
// It takes the ratio of the magnitudes of the strongest bin and its larger
// neighbour and finds the offset at which the window's own response gives
// that ratio, so a clean tone is located without bias (a parabola through the
// log powers is off by up to 2% of a bin). length is the number of windowed
// samples (16..256) zero-padded to the 256-point transform: the response
// widens as it shrinks. Levels are in log-power units (decimal logarithm of
// the power). Returns the offset from the strongest bin in bins, within -0.5
// to 0.5; 0 when the three do not make a peak.
Extended HannPeakOffset(Extended left, Extended peak, Extended right, int length);

// The magnitude of the transform of `length` Hann weights 1 - cos(2 pi j / length)
// at an offset of `bins` bins of the 256-point transform.
Extended HannResponse(int length, Extended bins);
