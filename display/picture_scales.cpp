#include "display/picture_scales.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "display/frequency_scale.h"
#include "display/time_strip.h"
#include "dsp/spectrum_analyser.h"

namespace {

// Rows between labels beside the dopplergram; columns between labels under
// the spectrum at least this, and the widest label and a gap.
constexpr int kRowsPerLabel = 32;
constexpr int kColumnsPerLabel = 40;
constexpr int kLabelGap = 8;

// The labels under the spectrum: as close as their widths allow.
std::vector<ScaleLabel> SpectrumLabels(const IndexedBitmap& strip, Extended centre,
                                       Extended output_rate, std::string_view separator) {
  int spacing = kColumnsPerLabel;
  std::vector<ScaleLabel> labels;
  for (int attempt = 0; attempt < 4; ++attempt) {
    labels = FrequencyScaleLabels(centre, output_rate, spacing, separator);
    int widest = 0;
    for (const ScaleLabel& label : labels) widest = std::max(widest, strip.TextWidth(label.text));
    if (widest + kLabelGap <= spacing) break;
    spacing = widest + kLabelGap;
  }
  return labels;
}

// The labels beside the dopplergram whose text stays within the picture's
// height.
std::vector<ScaleLabel> DopplergramLabels(const IndexedBitmap& strip, Extended centre,
                                          Extended output_rate, std::string_view separator) {
  std::vector<ScaleLabel> labels;
  for (ScaleLabel& label : FrequencyScaleLabels(centre, output_rate, kRowsPerLabel, separator)) {
    const double row = kDisplayBins - 1 - label.index;
    if (row >= strip.TextHeight() / 2) labels.push_back(std::move(label));
  }
  return labels;
}

}  // namespace

PictureScales::PictureScales()
    : spectrum_scale_(2 * kSpectrumMargin + kDisplayBins, kStripHeight, {kBlack, kWhite}),
      dopplergram_scale_(kDopplergramScaleWidth, kDopplergramHeight, {kBlack, kWhite}),
      time_strip_(ColumnTimes::kCapacity + kDopplergramScaleWidth, kStripHeight, {kBlack, kWhite}) {
  // Labels at least two label widths apart: far fewer than this.
  marks_.reserve(ColumnTimes::kCapacity / 16);
}

bool PictureScales::Tune(Extended centre, Extended output_rate, std::string_view separator) {
  if (tuned_ && centre == centre_ && output_rate == output_rate_ && separator == separator_) {
    return false;
  }
  tuned_ = true;
  centre_ = centre;
  output_rate_ = output_rate;
  separator_ = separator;
  DrawHorizontalScale(spectrum_scale_, kSpectrumMargin,
                      SpectrumLabels(spectrum_scale_, centre, output_rate, separator));
  DrawVerticalScale(dopplergram_scale_, 0,
                    DopplergramLabels(dopplergram_scale_, centre, output_rate, separator));
  return true;
}

void PictureScales::DrawTimes(const ColumnTimes& columns, bool utc) {
  DrawTimeStrip(time_strip_, 0, columns, utc, marks_);
}
