/*
 * Passes spectra to watch_, takes the meteor events it reports, and keeps the log, the last hour's
 * events and the count files up to date. TickSpectrum drives it, and Finish closes it after the
 * last spectrum.
 */
#include "display/live_meteors.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "display/monthly_counts_files.h"

LiveMeteors::LiveMeteors(const MeteorSettings& settings, StationSettings station,
                         std::string counts_folder)
    : watch_(settings, *this),
      station_(std::move(station)),
      counts_folder_(std::move(counts_folder)) {}

void LiveMeteors::SetEventLog(std::unique_ptr<MeteorEventLog> log) {
  log_ = std::move(log);
  // The action holds a pointer to this object, which must therefore stay in place while the log is
  // in use.
  if (log_) log_->SetFailureAction([this](const std::string& text) { Report(text, true); });
}

void LiveMeteors::TickSpectrum(const Receiver& receiver, int transform_length,
                               const LocalTime& time) {
  watch_.TickSpectrum(receiver, transform_length, time);
  const std::int64_t now_ms = watch_.LastTickMs();
  while (!recent_.empty() && recent_.front().start_ms < now_ms - kMillisecondsPerHour)
    recent_.pop_front();
  const std::int64_t hour = watch_.CurrentHour();
  // On the first tick hour_ holds no earlier hour yet, so nothing is written.
  if (any_tick_ && hour != hour_) WriteCounts(hour_, hour, false);
  hour_ = hour;
  any_tick_ = true;
}

void LiveMeteors::Finish() {
  // Comes first so that an event reported at the end still reaches the counts and the log.
  watch_.Finish();
  WriteCounts(0, 0, true);
  if (log_) {
    std::string error;
    if (!log_->Close(error)) Report(error, true);
    log_.reset();
  }
}

void LiveMeteors::OnMeteorEvent(const MeteorEvent& event) {
  if (log_) log_->OnMeteorEvent(event);
  recent_.push_back(event);
  if (event_) event_(event);
}

void LiveMeteors::WriteCounts(std::int64_t hour, std::int64_t other_hour, bool all_months) {
  if (counts_folder_.empty() || station_.code.empty()) return;
  const HourlyCounts& counts = watch_.Counts();
  std::vector<std::pair<int, int>> months = counts.Months();
  if (!all_months) {
    // A rewrite each hour touches the month just left and the one begun,
    // not every month of a long run.
    std::erase_if(months, [&](const std::pair<int, int>& month) {
      // Passing from 31 January 23:00 to 1 February 00:00 keeps both months, as end is the first
      // hour outside; other hours keep one.
      const auto [year, number] = month;
      const std::int64_t first = HourNumber(year, number, 1, 0);
      const std::int64_t end = first + 24 * DaysInMonth(year, number);
      const auto within = [&](std::int64_t h) { return h >= first && h < end; };
      return !within(hour) && !within(other_hour);
    });
  }
  const CountsFilesWritten written = WriteCountsFiles(counts, station_, counts_folder_, months);
  for (const std::string& note : written.notes) Report(note, false);
  if (written.failure) Report(*written.failure, true);
  if (!counts_written_) return;
  // Files are handed on in pairs; a last one without a partner is left out.
  for (std::size_t i = 0; i + 1 < written.files.size(); i += 2)
    counts_written_(written.files[i], written.files[i + 1]);
}

void LiveMeteors::Report(const std::string& text, bool failure) {
  // Once set, the flag stays set: a later note does not clear it.
  output_failed_ = output_failed_ || failure;
  if (report_) report_(text);
}
