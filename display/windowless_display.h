#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/auto_save.h"
#include "display/clock.h"
#include "display/display_tick.h"
#include "display/display_window.h"
#include "display/dopplergram_view.h"
#include "display/locale_texts.h"
#include "display/peak_log.h"
#include "display/spectrum_view.h"
#include "dsp/control_texts.h"
#include "dsp/receiver.h"
#include "dsp/reference_receiver.h"

// The receiver with its views and tick, as the window has them, for a run
// with no window: nothing is shown, and each dopplergram column goes to the
// peak log and the auto-save series, if any. The receiver starts as the
// window's creation leaves it.
class WindowlessDisplay : public DisplayWindow, public SetterTextSink {
 public:
  WindowlessDisplay(const Clock& clock, const LocaleTexts& locale);
  ~WindowlessDisplay() override;
  WindowlessDisplay(const WindowlessDisplay&) = delete;
  WindowlessDisplay& operator=(const WindowlessDisplay&) = delete;

  Receiver& Radio() { return receiver_; }
  // A reference receiver beside the receiver; before the samples flow.
  void SetReference(const ReferenceSettings& settings);
  // Where the samples go: the reference receiver when there is one (which
  // passes them on), else the receiver.
  SampleSink& Input();
  // The reference's reading at the last column, once one was drawn.
  const std::optional<ReferenceReading>& LastReference() const { return last_reference_; }
  const ReferenceReceiver* Reference() const { return reference_.get(); }
  const SpectrumView& Spectrum() const { return spectrum_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  void SetCaptureClock(CaptureClock* clock) { tick_.SetCaptureClock(clock); }
  // The capture came back after a gap: marked before the next column.
  void MarkGap() { dopplergram_.MarkGap(); }
  // Every tick's spectrum goes to sink (the echo counter); none: nobody.
  void SetTickSpectrumSink(TickSpectrumSink* sink) { tick_.SetTickSpectrumSink(sink); }

  // With plots, each picture's plot beside it, its times in UTC when utc,
  // its levels in colours.
  void StartAutoSave(const std::string& folder, bool png, bool plots = false, bool utc = false,
                     ColourMap colours = ColourMap::Grey, const GrabOptions& grabs = {});
  void SetPeakLog(std::unique_ptr<PeakLog> log) { peak_log_ = std::move(log); }
  // Called with each column as drawn, after the log and auto-save.
  void SetColumnAction(std::function<void(const PeakLogEntry&)> action) {
    column_drawn_ = std::move(action);
  }
  // Heard after each auto-saved picture, with its path and its plot's (empty
  // when no plot was written).
  void SetPictureSavedAction(std::function<void(const std::string&, const std::string&)> action) {
    picture_saved_ = std::move(action);
  }
  // Heard after each failure to write a picture or a log row, with the message.
  void SetFailureAction(std::function<void(const std::string&)> action) {
    failed_ = std::move(action);
  }

  // Writes the pending columns as the last picture and closes the log.
  void Finish();

  int PicturesWritten() const { return pictures_written_; }
  // True once a picture or a log row could not be written.
  bool OutputFailed() const { return output_failed_; }
  // The last column's entry, once one was drawn.
  const std::optional<PeakLogEntry>& LastColumn() const { return last_column_; }

  // SetterTextSink
  void SetterText(SetterControl control, std::string_view text) override;
  // DisplayWindow
  void DisplayText(DisplayControl, std::string_view) override {}
  bool ShowsTexts() const override { return false; }
  void SetReadoutsEnabled(bool) override {}
  void SetGauge(int, Rgb) override {}
  bool Frozen() const override { return false; }
  std::string CentreFrequencyText() const override { return cfreq_text_; }
  void Beep() override {}
  void PicturesChanged(bool, bool) override {}
  void DopplerColumnDrawn(const LocalTime& time) override;

 private:
  void NoteAutoSave(int written_before, const std::optional<std::string>& failure);
  void Failed(const std::string& text);

  const LocaleTexts& locale_;
  Receiver receiver_;
  SpectrumView spectrum_;
  DopplergramView dopplergram_;
  DisplayTick tick_;
  std::string title_;
  std::string cfreq_text_;
  std::unique_ptr<AutoSave> auto_save_;
  std::unique_ptr<PeakLog> peak_log_;
  bool log_failure_told_ = false;
  int pictures_written_ = 0;
  bool output_failed_ = false;
  std::optional<PeakLogEntry> last_column_;
  std::unique_ptr<ReferenceReceiver> reference_;
  std::optional<ReferenceReading> last_reference_;
  std::function<void(const std::string&, const std::string&)> picture_saved_;
  std::function<void(const std::string&)> failed_;
  std::function<void(const PeakLogEntry&)> column_drawn_;
};
