#pragma once

#include <cstdint>
#include <optional>

#include "display/capture_clock.h"
#include "display/clock.h"
#include "display/display_window.h"
#include "display/dopplergram_view.h"
#include "display/locale_texts.h"
#include "display/spectrum_view.h"
#include "dsp/receiver.h"
#include "dsp/reference_receiver.h"

// Hears the spectrum of every tick, as the window computes it, whether or
// not the tick draws a column: what the echo detector reads.
class TickSpectrumSink {
 public:
  virtual ~TickSpectrumSink() = default;
  // The receiver's Levels() hold the tick's spectrum, of transform_length,
  // and time is the tick's.
  virtual void TickSpectrum(const Receiver& receiver, int transform_length,
                            const LocalTime& time) = 0;
};

// The heartbeat of the displays, run by the receiver's sample stream after
// every 256th input sample: caption clock, spectrum, dopplergram column, level
// gauge.
class DisplayTick : public TickObserver {
 public:
  DisplayTick(Receiver& receiver, SpectrumView& spectrum, DopplergramView& dopplergram,
              DisplayWindow& window, const Clock& clock, const LocaleTexts& locale);

  void OnTick() override;
  // While a tick runs: a tick started inside it (from a handler it calls)
  // does nothing.
  bool InTick() const { return in_tick_; }

  // In the window: the clock that counts the samples; each tick moves it on
  // by the tick's samples before it reads the time.
  void SetCaptureClock(CaptureClock* clock) { capture_clock_ = clock; }

  // Makes the receiver run this tick (and undoes it on destruction).
  void Install();

  // For the renderer, which shows no spectrum until the end: compute the
  // spectrum only on ticks that draw a dopplergram column, and draw the trace
  // only in DrawLastSpectrum. The pictures and read-outs come out the same
  // (each trace erases the one before it entirely), at a fraction of the cost
  // where columns are rare.
  void SetSpectrumOnlyForColumns(bool on);
  // Every tick computes its spectrum and hands it to sink (none: nobody).
  void SetTickSpectrumSink(TickSpectrumSink* sink) { tick_spectrum_sink_ = sink; }
  // Draws the last tick's spectrum. The history must still be as that tick
  // left it: call it before feeding the samples that follow the last tick.
  void DrawLastSpectrum();
  ~DisplayTick();

 private:
  Receiver& receiver_;
  SpectrumView& spectrum_;
  DopplergramView& dopplergram_;
  DisplayWindow& window_;
  const Clock& clock_;
  const LocaleTexts& locale_;
  CaptureClock* capture_clock_ = nullptr;
  TickSpectrumSink* tick_spectrum_sink_ = nullptr;
  bool installed_ = false;
  bool in_tick_ = false;
  bool spectrum_only_for_columns_ = false;
  // The transform length of the last tick, when it skipped its spectrum.
  std::optional<int> skipped_length_;
  // The caption shows whole seconds: it is formatted again only when they change.
  LocalTime caption_time_{0, 0, 0, -1, 0, 0, 0};
};

// The tick's transform length for an interval and output rate: 16..256.
int TickTransformLength(std::uint32_t interval, Extended output_rate);
// The reference receiver's, at the main receiver's columns: its own width
// fills its history at its own rate.
inline int ReferenceTransformLength(const Receiver& main, const ReferenceReceiver& reference) {
  return TickTransformLength(main.Interval(), reference.Radio().OutputRate());
}
