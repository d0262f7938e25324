#include "display/spectrum_view.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "dsp/number_text.h"
#include "picture/picture_file.h"

namespace {

constexpr int kFloorRow = 164;
constexpr Rgb kGridGrey = 0xE0E0E0;

std::string Hertz(Extended f, std::string_view separator) {
  return FormatFixed(f, 2, separator) + " Hz";
}

std::string Decibels(Extended level, std::string_view separator) {
  return FormatFixed(level, 2, separator) + " dB";
}

}  // namespace

SpectrumView::SpectrumView(Receiver& receiver, DisplayWindow& window)
    : receiver_(receiver), window_(window), picture_(IndexedBitmap::SpectrumPicture()) {
  for (int i = 0; i < kDisplayBins; ++i) prev_trace_[i] = {i, 0};
}

void SpectrumView::DrawSpectrum() {
  const SpectrumLevels& levels = receiver_.Levels();
  const Extended gain = receiver_.Gain();
  std::array<TracePoint, kDisplayBins> points;
  for (int i = 0; i < kDisplayBins; ++i) {
    // 165 / 6 is exactly 27.5 in double; the extended arithmetic rounds
    // after the product and after the division.
    const int row = RoundedScaledLevel(levels, i, static_cast<double>(gain), 27.5, kFloorRow,
                                       [&](Extended level) { return (level + gain) * 165 / 6; });
    points[i] = {i, kFloorRow - row};
  }
  // The first bin above -999 and above every other; with none, bin 0.
  Extended peak_level = -999;
  int peak_index = 0;
  const int strongest = FirstStrongest(levels, 0, kDisplayBins);
  if (const Extended level = levels.Level(strongest); level > peak_level) {
    peak_level = level;
    peak_index = strongest;
  }

  if (!window_.Frozen()) {
    if (trace_deferred_) {
      pending_trace_ = points;
      trace_pending_ = true;
    } else {
      DrawTrace(points);
    }
  }

  peak_level_ = peak_level;
  peak_index_ = peak_index;
  peak_freq_ =
      Extended(peak_index - kCentreIndex) * receiver_.OutputRate() / 256 + receiver_.CentreFreq();
  if (window_.ShowsTexts()) {
    const std::string_view separator = receiver_.DecimalSeparator();
    window_.DisplayText(DisplayControl::PeakLevel, Decibels(peak_level * 10, separator));
    window_.DisplayText(DisplayControl::PeakFrequency, Hertz(peak_freq_, separator));
  }
  window_.PicturesChanged(true, false);
}

void SpectrumView::DrawTrace(const std::array<TracePoint, kDisplayBins>& points) {
  picture_.SetPenColor(kWhite);
  picture_.Polyline(prev_trace_);
  // The grid comes after the erasing so that it mends what the old trace
  // wiped, and before the new trace so that the trace lies on top.
  picture_.SetPenColor(kGridGrey);
  for (int j = 1; j <= 6; ++j) {
    const int row = j * 165 / 6;
    picture_.MoveTo(0, row);
    picture_.LineTo(204, row);
  }
  picture_.MoveTo(kCentreIndex, 0);
  picture_.LineTo(kCentreIndex, kFloorRow);
  picture_.SetPenColor(kBlack);
  picture_.Polyline(points);
  prev_trace_ = points;
}

void SpectrumView::DrawPendingTrace() {
  if (!trace_pending_) return;
  trace_pending_ = false;
  DrawTrace(pending_trace_);
}

void SpectrumView::TuneAt(int x, int /*y*/) {
  Receiver& r = receiver_;
  r.SetCentreFreq(r.CentreFreq() + Extended(x - kCentreIndex) * r.OutputRate() / 256);
}

void SpectrumView::ShowCursorReadout(int x, int y) {
  const Receiver& r = receiver_;
  window_.SetReadoutsEnabled(true);
  window_.DisplayText(DisplayControl::CursorFrequency,
                      Hertz(Extended(x - kCentreIndex) / 256 * r.OutputRate() + r.CentreFreq(),
                            r.DecimalSeparator()));
  // The product is whole rows times 60 dB; only the division is fractional.
  const std::int64_t scaled = (std::int64_t{kFloorRow} - y) * 60;
  window_.DisplayText(DisplayControl::CursorLevel,
                      Decibels(Extended(scaled) / 165.0L - r.Gain() * 10, r.DecimalSeparator()));
}

std::optional<std::string> SpectrumView::Save(const std::string& path) {
  return Save(path, [](const IndexedBitmap& picture, const std::string& name) {
    return WritePictureFile(picture, name);
  });
}

std::optional<std::string> SpectrumView::Save(const std::string& path, const PictureWriter& write) {
  picture_.SetBrushColor(kWhite);
  picture_.TextOut(3, 3,
                   "Width " +
                       FormatGeneral(receiver_.OutputRate() * 0.8L, receiver_.DecimalSeparator()) +
                       " Hz  ");
  picture_.TextOut(106, 3, "Height 60dB");
  std::optional<std::string> failure = write(picture_, path);
  // Erased only once written: after a failure the strip stays until a later
  // successful save.
  if (!failure) picture_.FillRect(3, 3, 203, 17);
  window_.PicturesChanged(true, false);
  return failure;
}
