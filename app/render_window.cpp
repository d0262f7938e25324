#include "app/render_window.h"

#include <cstdint>

void RenderWindow::DopplerColumnDrawn(const LocalTime& time) {
  drawn_.Add(time);
  PeakLogEntry entry = ColumnEntry(time, *receiver_, *spectrum_);
  if (reference_ != nullptr) AddReference(entry, *receiver_, *reference_);
  if (log_ != nullptr) log_->Row(entry);
  if (column_sink_) column_sink_(entry, receiver_->Levels());
  if (columns_) {
    if (const auto point = columns_->Point(entry, ColumnSeconds(*receiver_))) track_.Add(*point);
  }
  // A picture that cannot be written is lost alone: the next is tried.
  if (auto_save_ != nullptr) NoteAutoSave(auto_save_->ColumnDrawn(time, title_));
}

// The receiver as the window's creation leaves it, with the command's settings.
void StartReceiver(const CommandLine& c, Receiver& receiver, DopplergramView& dopplergram,
                   const Clock& clock) {
  dopplergram.StartupClear();
  receiver.SetSampleRate(c.rate.value_or(8000));
  dopplergram.SetLastColumnTime(TimeOfDay(clock.Now()));
  receiver.SetCentreFreq(c.centre.value_or(1600));
  receiver.SetGain(c.gain.value_or(0));
  receiver.SetScanWidth(static_cast<std::uint8_t>(c.mode.value_or(0)));
  if (c.interval) receiver.SetInterval(*c.interval);
  receiver.SetPause(false);
  dopplergram.SetColumnX(0);
}

