#include "display/display_tick.h"

#include <cmath>

#include "dsp/down_converter.h"
#include "dsp/receiver_state.h"
#include "dsp/spectrum_analyser.h"

namespace {

constexpr Rgb kGaugeRed = 0xFF0000;
constexpr Rgb kGaugeWhite = 0xFFFFFF;
constexpr std::int32_t kGaugeRedAbove = 26214;

// A tick that ends early (an exception from a step) must not leave the guard set.
struct InTickGuard {
  InTickGuard() { Rx.InTick = true; }
  ~InTickGuard() { Rx.InTick = false; }
};

bool SameSecond(const LocalTime& a, const LocalTime& b) {
  return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
         a.month == b.month && a.year == b.year;
}

}  // namespace

int TickTransformLength(std::uint32_t interval, Extended output_rate) {
  // rint: to nearest, ties to even, as the program never leaves the default mode.
  const Extended rounded = std::rint(Extended(interval) * output_rate * 0.064L);
  if (rounded > 256) return 256;
  if (rounded < 16) return 16;
  return static_cast<int>(rounded);
}

DisplayTick::DisplayTick(SpectrumView& spectrum, DopplergramView& dopplergram,
                         DisplayWindow& window, const Clock& clock, const LocaleTexts& locale)
    : spectrum_(spectrum),
      dopplergram_(dopplergram),
      window_(window),
      clock_(clock),
      locale_(locale) {}

DisplayTick::~DisplayTick() {
  if (installed_) SetDisplayTickHook(nullptr, nullptr);
}

void DisplayTick::Install() {
  SetDisplayTickHook([](void* self) { static_cast<DisplayTick*>(self)->Timer1Timer(); }, this);
  installed_ = true;
}

void DisplayTick::SetSpectrumOnlyForColumns(bool on) {
  spectrum_only_for_columns_ = on;
  spectrum_.SetTraceDeferred(on);
}

void DisplayTick::DrawLastSpectrum() {
  if (skipped_length_) {
    ComputeSpectrum(*skipped_length_);
    spectrum_.DrawSpectrum();
    skipped_length_.reset();
  }
  spectrum_.DrawPendingTrace();
}

void DisplayTick::Timer1Timer() {
  if (Rx.InTick) return;
  InTickGuard guard;

  const LocalTime now = clock_.Now();
  if (!SameSecond(now, caption_time_)) {
    caption_time_ = now;
    window_.DisplayText(DisplayControl::Caption,
                        "Vennoscope   " + locale_.ShortDate(now) + " " + locale_.LongTime(now));
  }

  const int length = TickTransformLength(Rx.Interval, Rx.OutputRate);
  const bool column_due = Rx.TickCount + 1u >= Rx.Interval && !Rx.Paused;
  if (spectrum_only_for_columns_ && !column_due) {
    skipped_length_ = length;
  } else {
    skipped_length_.reset();
    ComputeSpectrum(length);
    spectrum_.DrawSpectrum();
  }

  ++Rx.TickCount;
  if (Rx.TickCount >= Rx.Interval) {
    Rx.TickCount = 0;
    if (!Rx.Paused) dopplergram_.DrawDopplerColumn();
  }

  window_.SetGauge(Rx.PeakLevel, Rx.PeakLevel > kGaugeRedAbove ? kGaugeRed : kGaugeWhite);
  Rx.PeakLevel = static_cast<std::int32_t>(std::rint(Extended(Rx.PeakLevel) * 0.9375L));
}
