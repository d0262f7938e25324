/*
 * Runs the receiver, spectrum and dopplergram without a window and hands each drawn column to the
 * outputs that are switched on. DopplerColumnDrawn builds the column's entry, then serves the peak
 * log, auto-save and the column callback in that order. Finish closes the log and auto-save, and
 * failures of either go through Failed.
 */
#include "display/windowless_display.h"

WindowlessDisplay::WindowlessDisplay(const Clock& clock, const LocaleTexts& locale)
    : locale_(locale),
      spectrum_(receiver_, *this),
      dopplergram_(receiver_, *this, clock, locale),
      tick_(receiver_, spectrum_, dopplergram_, *this, clock, locale) {
  receiver_.SetDecimalSeparator(locale.DecimalSeparator());
  // In place before the sample rate and start controls are set, so that any text those setters
  // send reaches SetterText.
  receiver_.SetSetterTextSink(this);
  dopplergram_.StartupClear();
  spectrum_.Picture().SetBrushColor(kWhite);
  spectrum_.Picture().FillRect(0, 0, spectrum_.Picture().Width(), spectrum_.Picture().Height());
  receiver_.SetSampleRate(8000);
  dopplergram_.SetLastColumnTime(TimeOfDay(clock.Now()));
  receiver_.SetStartControls();
  dopplergram_.SetColumnX(0);
  tick_.Install();
}

WindowlessDisplay::~WindowlessDisplay() {
  // Keeps the receiver from calling back into this object while its members are destroyed.
  receiver_.SetSetterTextSink(nullptr);
}

void WindowlessDisplay::StartAutoSave(const std::string& folder, bool png, bool plots, bool utc,
                                      ColourMap colours, const GrabOptions& grabs) {
  auto_save_ = std::make_unique<AutoSave>(folder, png, receiver_, dopplergram_, *this, locale_);
  if (plots) auto_save_->WritePlots(utc, colours);
  auto_save_->SetGrabs(grabs);
}

void WindowlessDisplay::SetterText(SetterControl control, std::string_view text) {
  if (control == SetterControl::CentreFrequency) cfreq_text_ = text;
}

void WindowlessDisplay::SetReference(const ReferenceSettings& settings) {
  reference_ = std::make_unique<ReferenceReceiver>(receiver_, settings);
}

// Ask for the sink after SetReference: one taken before is the bare receiver and bypasses the
// reference, and another SetReference destroys the one handed out earlier.
SampleSink& WindowlessDisplay::Input() {
  if (reference_) return *reference_;
  return receiver_;
}

void WindowlessDisplay::DopplerColumnDrawn(const LocalTime& time) {
  // The log row and the callback share this entry, so the reference is added before either gets
  // it.
  last_column_ = ColumnEntry(time, receiver_, spectrum_);
  if (reference_) {
    last_reference_ = AddReference(*last_column_, receiver_, *reference_);
  }
  if (peak_log_) {
    // A run of failing rows is told once; a row that succeeds arms the message again.
    if (peak_log_->Row(*last_column_)) {
      log_failure_told_ = false;
    } else if (!log_failure_told_) {
      log_failure_told_ = true;
      Failed(peak_log_->Failure());
    }
  }
  if (auto_save_) {
    // Read before the column is handed over, so that NoteAutoSave can tell whether this call wrote
    // a picture.
    const int written = auto_save_->PicturesWritten();
    NoteAutoSave(written, auto_save_->ColumnDrawn(time, title_));
  }
  if (column_drawn_) column_drawn_(*last_column_);
}

void WindowlessDisplay::NoteAutoSave(int written_before,
                                     const std::optional<std::string>& failure) {
  // A failure does not end the method: a picture counted in the same call is still announced.
  if (failure) Failed(*failure);
  pictures_written_ = auto_save_->PicturesWritten();
  if (pictures_written_ != written_before && picture_saved_)
    picture_saved_(auto_save_->LastFile(), auto_save_->LastPlotFile());
}

// Releases both outputs, so a second call finds nothing to close.
void WindowlessDisplay::Finish() {
  if (auto_save_) {
    const int written = auto_save_->PicturesWritten();
    NoteAutoSave(written, auto_save_->Finish(title_));
    auto_save_.reset();
  }
  if (peak_log_) {
    // Read before Close, so that a failure the log already holds is not told a second time.
    const bool failed_before = !peak_log_->Failure().empty();
    std::string error;
    if (!peak_log_->Close(error) && !failed_before) Failed(error);
    peak_log_.reset();
  }
}

void WindowlessDisplay::Failed(const std::string& text) {
  output_failed_ = true;
  if (failed_) failed_(text);
}
