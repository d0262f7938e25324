#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "analysis/meteor_event.h"
#include "analysis/meteor_settings.h"
#include "analysis/station_settings.h"
#include "display/display_tick.h"
#include "display/meteor_event_log.h"
#include "display/meteor_watch.h"

// The echo counter of a live run (the window, --headless): the detector on
// every tick's spectrum, the event log, and the monthly counts files
// rewritten whole each time the UTC hour turns and once more at the end.
// An echo still going on as the hour turns is counted in its hour at the
// next rewrite.
class LiveMeteors final : public TickSpectrumSink, private MeteorEventSink {
 public:
  // counts_folder empty: the counts are kept in memory only. The station's
  // code names the files, so it is needed with a folder.
  LiveMeteors(const MeteorSettings& settings, StationSettings station, std::string counts_folder);
  LiveMeteors(const LiveMeteors&) = delete;
  LiveMeteors& operator=(const LiveMeteors&) = delete;

  void SetEventLog(std::unique_ptr<MeteorEventLog> log);
  // Heard after each counts file is written, with its path and its chart's.
  void SetCountsWrittenAction(std::function<void(const std::string&, const std::string&)> action) {
    counts_written_ = std::move(action);
  }
  // Heard with each line to tell: a failure to write, a file kept aside.
  void SetReportAction(std::function<void(const std::string&)> action) {
    report_ = std::move(action);
  }
  // Heard with each event as it ends, after the log and the counts took it.
  void SetEventAction(std::function<void(const MeteorEvent&)> action) {
    event_ = std::move(action);
  }

  void TickSpectrum(const Receiver& receiver, int transform_length,
                    const LocalTime& time) override;
  // The counter switched off: the events still open end. The ticks that
  // follow, if any, go on from there.
  void Pause() { watch_.Finish(); }
  // The end of the run: the events still open end, the counts files are
  // written and the log is closed.
  void Finish();

  const MeteorWatch& Watch() const { return watch_; }
  // The events that started within the hour before the last tick, oldest first.
  const std::deque<MeteorEvent>& RecentEvents() const { return recent_; }
  const std::string& CountsFolder() const { return counts_folder_; }
  // True once an event row or a counts file could not be written.
  bool OutputFailed() const { return output_failed_; }

 private:
  void OnMeteorEvent(const MeteorEvent& event) override;
  // The counts files of the months that hold either hour; all months when
  // both are none.
  void WriteCounts(std::int64_t hour, std::int64_t other_hour, bool all_months);
  void Report(const std::string& text, bool failure);

  MeteorWatch watch_;
  StationSettings station_;
  std::string counts_folder_;
  std::unique_ptr<MeteorEventLog> log_;
  std::deque<MeteorEvent> recent_;
  std::function<void(const std::string&, const std::string&)> counts_written_;
  std::function<void(const std::string&)> report_;
  std::function<void(const MeteorEvent&)> event_;
  bool any_tick_ = false;
  std::int64_t hour_ = 0;
  bool output_failed_ = false;
};
