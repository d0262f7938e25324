#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dsp/extended.h"
#include "picture/indexed_bitmap.h"

// Frequency scales beside the pictures: labels at round frequencies (1, 2 or
// 5 times a power of ten hertz) for the 205 displayed bins, as many as fit
// with the spacing asked for.
struct ScaleLabel {
  // Display index of the label's frequency, in bins (fractional: a round
  // frequency seldom falls on a bin).
  double index;
  Extended frequency;
  std::string text;
};

// The smallest of 1, 2 and 5 times a power of ten that is at least `least`
// (above 0), with the decimals its multiples need.
Extended RoundStep(Extended least, int& decimals);

// Round frequencies within the displayed bins of a receiver tuned to centre
// at output_rate, at least min_spacing bins apart; each text has the decimals
// the step needs (1000.0, 1000.5, 1001.0 at a step of 0.5 Hz).
std::vector<ScaleLabel> FrequencyScaleLabels(Extended centre, Extended output_rate,
                                             double min_spacing, std::string_view separator = ".");

// A white strip under the spectrum, as wide as the picture plus margin on
// each side: a tick at each label's column (margin + index) and its text
// centred under it, clipped to the strip.
void DrawHorizontalScale(IndexedBitmap& strip, int margin, const std::vector<ScaleLabel>& labels);

// A white strip beside the dopplergram: a tick at each label's row (top +
// 204 - index, the dopplergram's row of that display index) and its text
// after the tick, centred on the row.
void DrawVerticalScale(IndexedBitmap& strip, int top, const std::vector<ScaleLabel>& labels);
