#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/render_summary.h"
#include "display/auto_save.h"
#include "display/display_window.h"
#include "display/doppler_columns.h"
#include "display/doppler_track.h"
#include "display/dopplergram_overview.h"
#include "display/dopplergram_series.h"
#include "display/dopplergram_view.h"
#include "display/peak_log.h"
#include "display/spectrum_view.h"
#include "dsp/control_texts.h"
#include "dsp/receiver.h"
#include "dsp/reference_receiver.h"

// The window as the renderer sees it: no labels, no gauge, no freeze; the
// centre-frequency text as the setter wrote it; a row of the CSV for each
// dopplergram column drawn.
class RenderWindow : public DisplayWindow, public SetterTextSink {
 public:
  // log may be null: the columns then go to the column sink alone.
  RenderWindow(PeakLog* log, std::string title) : log_(log), title_(std::move(title)) {}
  void Attach(const Receiver* receiver, const SpectrumView* spectrum,
              const DopplergramView* dopplergram, AutoSave* auto_save,
              ReferenceReceiver* reference) {
    receiver_ = receiver;
    spectrum_ = spectrum;
    dopplergram_ = dopplergram;
    auto_save_ = auto_save;
    reference_ = reference;
  }
  // Every column drawn goes into series, whose pictures go to sink, and,
  // with an overview, into it.
  void KeepColumns(DopplergramSeries* series, DopplergramSeries::PictureSink sink,
                   DopplergramOverview* overview) {
    series_ = series;
    series_sink_ = std::move(sink);
    overview_ = overview;
  }
  // A picture of the series that could not be written: the render stops,
  // as it could not give its whole output.
  const std::optional<std::string>& SeriesFailure() const { return series_failure_; }
  // The first picture auto-save could not write, and how many it could not.
  const std::optional<std::string>& AutoSaveFailure() const { return auto_save_failure_; }
  int AutoSaveFailures() const { return auto_save_failures_; }
  void NoteAutoSave(std::optional<std::string> failure) {
    if (!failure) return;
    if (!auto_save_failure_) auto_save_failure_ = std::move(failure);
    ++auto_save_failures_;
  }

  void SetterText(SetterControl control, std::string_view text) override {
    if (control == SetterControl::CentreFrequency) centre_frequency_text_ = text;
  }
  void DisplayText(DisplayControl, std::string_view) override {}
  bool ShowsTexts() const override { return false; }
  void SetReadoutsEnabled(bool) override {}
  void SetGauge(int, Rgb) override {}
  bool Frozen() const override { return false; }
  std::string CentreFrequencyText() const override { return centre_frequency_text_; }
  void Beep() override {}
  void PicturesChanged(bool, bool) override {}
  void DopplergramColumnDrawn(int left, int x, bool) override {
    const ColumnStamp& stamp = dopplergram_->Columns().Newest();
    const IndexedBitmap& view = dopplergram_->Picture();
    if (series_ != nullptr && !series_failure_)
      series_failure_ = series_->ColumnDrawn(view, left, x, stamp, series_sink_);
    if (overview_ != nullptr) overview_->Add(view, x, stamp);
  }
  const DrawnColumns& Drawn() const { return drawn_; }
  // Keeps the refined peak of each column it shows for the Doppler plot.
  void KeepPoints(bool utc, std::optional<double> min_snr_db) { columns_.emplace(min_snr_db, utc); }
  const DopplerTrack& Track() const { return track_; }
  std::string Selection() const { return columns_ ? columns_->Selection() : std::string(); }

  // Every column's entry and the levels it was read from also go to sink,
  // for callers that keep more of a column than its row.
  using ColumnSink = std::function<void(const PeakLogEntry& entry, const SpectrumLevels& levels)>;
  void SetColumnSink(ColumnSink sink) { column_sink_ = std::move(sink); }

  void DopplerColumnDrawn(const LocalTime& time) override;

 private:
  PeakLog* log_;
  std::string title_;
  const Receiver* receiver_ = nullptr;
  const SpectrumView* spectrum_ = nullptr;
  const DopplergramView* dopplergram_ = nullptr;
  AutoSave* auto_save_ = nullptr;
  DopplergramSeries* series_ = nullptr;
  DopplergramSeries::PictureSink series_sink_;
  DopplergramOverview* overview_ = nullptr;
  std::optional<std::string> series_failure_;
  ReferenceReceiver* reference_ = nullptr;
  std::optional<DopplerColumns> columns_;
  DopplerTrack track_{DopplerTrack::kExactPoints};
  DrawnColumns drawn_;
  std::optional<std::string> auto_save_failure_;
  int auto_save_failures_ = 0;
  std::string centre_frequency_text_;
  ColumnSink column_sink_;
};

// The receiver as the window's creation leaves it, with the command's settings.
void StartReceiver(const CommandLine& c, Receiver& receiver, DopplergramView& dopplergram,
                   const Clock& clock);
