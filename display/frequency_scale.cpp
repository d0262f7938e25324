/*
 * Works out round frequencies across the displayed bins and draws them as ticks with text on a
 * strip. FrequencyScaleLabels takes its step from RoundStep and gives each label a fractional bin
 * index; the two drawing functions round that index to a column or a row.
 */
#include "display/frequency_scale.h"

#include <cmath>

#include "dsp/number_text.h"
#include "dsp/spectrum_analyser.h"

namespace {

constexpr int kTickLength = 4;

}  // namespace

Extended RoundStep(Extended least, int& decimals) {
  int exponent = static_cast<int>(std::floor(std::log10(least)));
  // Tries 1, 2, 5, then the next power of ten, so the first step large enough is the smallest. A
  // least of 0.3 gives 0.5 with one decimal; 7 passes over 1, 2 and 5 and gives 10.
  for (;; ++exponent) {
    for (int mantissa : {1, 2, 5}) {
      const Extended step = mantissa * std::pow(10.0L, exponent);
      if (step >= least) {
        decimals = exponent < 0 ? -exponent : 0;
        return step;
      }
    }
  }
}

std::vector<ScaleLabel> FrequencyScaleLabels(Extended centre, Extended output_rate,
                                             double min_spacing, std::string_view separator) {
  std::vector<ScaleLabel> labels;
  // RoundStep takes a logarithm and needs a value above 0. The negated tests also turn away a rate
  // or spacing that is not a number.
  if (!(output_rate > 0) || !std::isfinite(centre) || !(min_spacing > 0)) return labels;
  const Extended bin = output_rate / 256;
  int decimals = 0;
  const Extended step = RoundStep(bin * Extended(min_spacing), decimals);
  // The frequencies of the first and last display bins. With a lowest of 898 and a step of 50, k
  // starts at 18 and the first label is 900.
  const Extended lowest = centre - kCentreIndex * bin;
  const Extended highest = centre + (kDisplayBins - 1 - kCentreIndex) * bin;
  // Counting in whole steps keeps every label exactly on a multiple of it.
  for (Extended k = std::ceil(lowest / step); k * step <= highest; ++k) {
    const Extended frequency = k * step;
    const double index = double(kCentreIndex + (frequency - centre) / bin);
    labels.push_back({index, frequency, FormatFixed(frequency, decimals, separator)});
  }
  return labels;
}

void DrawHorizontalScale(IndexedBitmap& strip, int margin, const std::vector<ScaleLabel>& labels) {
  strip.SetBrushColor(kWhite);
  strip.FillRect(0, 0, strip.Width(), strip.Height());
  strip.SetPenColor(kBlack);
  for (const ScaleLabel& label : labels) {
    const int x = margin + static_cast<int>(std::lround(label.index));
    strip.MoveTo(x, 0);
    strip.LineTo(x, kTickLength);
    strip.TextOut(x - strip.TextWidth(label.text) / 2, kTickLength + 1, label.text);
  }
}

void DrawVerticalScale(IndexedBitmap& strip, int top, const std::vector<ScaleLabel>& labels) {
  strip.SetBrushColor(kWhite);
  strip.FillRect(0, 0, strip.Width(), strip.Height());
  strip.SetPenColor(kBlack);
  const int text_height = strip.TextHeight();
  for (const ScaleLabel& label : labels) {
    // Index 0 is the bottom row: with top 0, an index of 10.4 rounds to 10 and lands on row 194.
    const int y = top + kDisplayBins - 1 - static_cast<int>(std::lround(label.index));
    strip.MoveTo(0, y);
    strip.LineTo(kTickLength, y);
    strip.TextOut(kTickLength + 2, y - text_height / 2, label.text);
  }
}
