#include "display/picture_scales.h"

#include <algorithm>
#include <cmath>
#include <string>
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

constexpr int kTickLength = 4;
constexpr char kHertz[] = "Hz";

// The spectrum's grid lines are 10 dB apart, 27.5 rows, its top 60 dB above
// its floor row; the gain moves the levels they stand for. Each label is
// right-aligned to its tick and kept within the strip; "dB" stands at the
// top, where the 60 dB line is the picture's edge.
void DrawLevelScale(IndexedBitmap& strip, Extended gain) {
  strip.SetBrushColor(kWhite);
  strip.FillRect(0, 0, strip.Width(), strip.Height());
  strip.SetPenColor(kBlack);
  const int right = strip.Width() - 1;
  const int text_height = strip.TextHeight();
  strip.TextOut(right - kTickLength - 1 - strip.TextWidth("dB"), 0, "dB");
  for (int line = 1; line <= 6; ++line) {
    const int y = line * 165 / 6;
    strip.MoveTo(right - kTickLength, y);
    strip.LineTo(right + 1, y);
    const std::string text =
        std::to_string((6 - line) * 10 - static_cast<int>(std::lround(gain * 10)));
    const int top = std::min(y - text_height / 2, strip.Height() - text_height);
    strip.TextOut(right - kTickLength - 1 - strip.TextWidth(text), top, text);
  }
}

}  // namespace

PictureScales::PictureScales()
    : spectrum_scale_(2 * kSpectrumMargin + kDisplayBins + kSpectrumUnitWidth, kStripHeight,
                      {kBlack, kWhite}),
      dopplergram_scale_(kDopplergramScaleWidth, kDopplergramHeight, {kBlack, kWhite}),
      level_scale_(kLevelScaleWidth, kSpectrumHeight, {kBlack, kWhite}),
      time_strip_(ColumnTimes::kCapacity + kDopplergramScaleWidth, kStripHeight,
                  {kBlack, kWhite, kEchoMarkColour}) {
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
  // The units where no label reaches: right of the spectrum's last column
  // and margin, and under the dopplergram's last row.
  spectrum_scale_.TextOut(spectrum_scale_.Width() - spectrum_scale_.TextWidth(kHertz) - 1,
                          kTickLength + 1, kHertz);
  dopplergram_scale_.TextOut(kTickLength + 2,
                             dopplergram_scale_.Height() - dopplergram_scale_.TextHeight() - 2,
                             kHertz);
  return true;
}

bool PictureScales::SetGain(Extended gain) {
  if (gain_ == gain) return false;
  gain_ = gain;
  DrawLevelScale(level_scale_, gain);
  return true;
}

void PictureScales::DrawTimes(const ColumnTimes& columns, bool utc,
                              const CountedEchoes* echoes) {
  DrawTimeStrip(time_strip_, 0, columns, utc, marks_, StripLabels::kEveryMinuteInside);
  if (echoes != nullptr) DrawEchoMarks(time_strip_, 0, columns, *echoes);
}
