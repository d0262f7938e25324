/*
 * Runs one step of the displays at each tick: the caption, the spectrum, the column when it is
 * due, then the gauge. The spectrum comes first because the sink reads the receiver's levels, and
 * the sink is served before the column is drawn. When spectra are wanted only for columns, a tick
 * without one leaves its transform length in skipped_length_, from which DrawLastSpectrum makes up
 * the spectrum at the end.
 */
#include "display/display_tick.h"

#include <cmath>

namespace {

constexpr Rgb kGaugeRed = 0xFF0000;
constexpr Rgb kGaugeWhite = 0xFFFFFF;
constexpr std::int32_t kGaugeRedAbove = 26214;

// A tick that ends early (an exception from a step) must not leave the guard set.
class InTickGuard {
 public:
  explicit InTickGuard(bool& in_tick) : in_tick_(in_tick) { in_tick_ = true; }
  ~InTickGuard() { in_tick_ = false; }
  InTickGuard(const InTickGuard&) = delete;
  InTickGuard& operator=(const InTickGuard&) = delete;

 private:
  bool& in_tick_;
};

bool SameSecond(const LocalTime& a, const LocalTime& b) {
  return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
         a.month == b.month && a.year == b.year;
}

}  // namespace

int TickTransformLength(std::uint32_t interval, Extended output_rate) {
  // rint: to nearest, ties to even, as the program never leaves the default mode.
  const Extended rounded = std::rint(Extended(interval) * output_rate * 0.064L);
  // The limits hold at both ends: interval 2 at 1000 Hz gives 128, while interval 1 gives 256 at
  // 8000 Hz (from 512) and 16 at 100 Hz (from 6).
  if (rounded > 256) return 256;
  if (rounded < 16) return 16;
  return static_cast<int>(rounded);
}

DisplayTick::DisplayTick(Receiver& receiver, SpectrumView& spectrum, DopplergramView& dopplergram,
                         DisplayWindow& window, const Clock& clock, const LocaleTexts& locale)
    : receiver_(receiver),
      spectrum_(spectrum),
      dopplergram_(dopplergram),
      window_(window),
      clock_(clock),
      locale_(locale) {}

DisplayTick::~DisplayTick() {
  // Another observer may have been set since Install; that one is left in place.
  if (installed_ && receiver_.CurrentTickObserver() == this) receiver_.SetTickObserver(nullptr);
}

void DisplayTick::Install() {
  receiver_.SetTickObserver(this);
  installed_ = true;
}

void DisplayTick::SetSpectrumOnlyForColumns(bool on) {
  spectrum_only_for_columns_ = on;
  spectrum_.SetTraceDeferred(on);
}

void DisplayTick::DrawLastSpectrum() {
  if (skipped_length_) {
    receiver_.ComputeSpectrum(*skipped_length_);
    spectrum_.DrawSpectrum();
    skipped_length_.reset();
  }
  spectrum_.DrawPendingTrace();
}

void DisplayTick::OnTick() {
  // Stands before the in_tick_ check, so that the samples of a tick started inside another still
  // move the clock on.
  if (capture_clock_ != nullptr)
    capture_clock_->SamplesPassed(kTickSamples, receiver_.SampleRate());
  if (in_tick_) return;
  InTickGuard guard(in_tick_);

  const LocalTime now = clock_.Now();
  const bool new_second = !SameSecond(now, caption_time_);
  if (new_second) {
    caption_time_ = now;
    if (window_.ShowsTexts())
      window_.DisplayText(DisplayControl::Caption,
                          "Vennoscope   " + locale_.ShortDate(now) + " " + locale_.LongTime(now));
  }

  Receiver& r = receiver_;
  const int length = TickTransformLength(r.Interval(), r.OutputRate());
  // Looks ahead, since CountTick runs only after the spectrum: with interval 4 and a count of 3,
  // this tick is due.
  const bool column_due = r.TickCount() + 1u >= r.Interval() && !r.Paused();
  if (spectrum_only_for_columns_ && !column_due) {
    // The trace still waits for the end: the last tick is drawn again there.
    skipped_length_ = length;
    if (tick_spectrum_sink_ != nullptr) r.ComputeSpectrum(length);
  } else {
    skipped_length_.reset();
    r.ComputeSpectrum(length);
    spectrum_.DrawSpectrum();
  }

  if (tick_spectrum_sink_ != nullptr) tick_spectrum_sink_->TickSpectrum(r, length, now);
  // CountTick stands first in the condition, so ticks are counted while paused too.
  if (r.CountTick() && !r.Paused()) dopplergram_.DrawDopplerColumn();

  const std::int32_t peak = r.PeakLevel();
  window_.SetGauge(peak, peak > kGaugeRedAbove ? kGaugeRed : kGaugeWhite);
  // Lets the peak sink by a sixteenth per tick: 26214 becomes 24576.
  r.SetPeakLevel(static_cast<std::int32_t>(std::rint(Extended(peak) * 0.9375L)));
  if (new_second) window_.StatusDue();
}
