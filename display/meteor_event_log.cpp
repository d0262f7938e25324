/*
 * Writes one row per ended event, to a single file or, when the name is a daily pattern, to the
 * file of the UTC day the event started in. Open chooses between the two and must come before the
 * first event; with a pattern it opens no file, which OnMeteorEvent leaves to OpenDay.
 */
#include "display/meteor_event_log.h"

#include "display/daily_file_name.h"

namespace {

// Division rounds toward zero, so times before 1970 are shifted to round down: -1 ms gives 0 - 1 =
// day -1.
std::int64_t DayOf(std::int64_t ms) {
  return ms >= 0 ? ms / kMillisecondsPerDay : (ms + 1) / kMillisecondsPerDay - 1;
}

}  // namespace

bool MeteorEventLog::Open(const std::string& path, std::string& error) {
  if (IsDailyPattern(path)) {
    if (std::optional<std::string> problem = DailyPatternProblem(path)) {
      error = *problem;
      return false;
    }
    pattern_ = path;
    return true;
  }
  return file_.Open(path, std::string(kMeteorLogHeader), "the meteor event log's header", error);
}

bool MeteorEventLog::OpenDay(std::int64_t start_ms) {
  if (file_.IsOpen()) file_.Close();
  // Stays -1 if opening fails, so the next event from 1970 on tries again.
  day_ = -1;
  open_failure_.clear();
  const std::string name = DailyFileName(pattern_, FromWallMilliseconds(start_ms));
  if (!file_.Open(name, std::string(kMeteorLogHeader), "the meteor event log's header",
                  open_failure_)) {
    file_.Close();
    return false;
  }
  day_ = DayOf(start_ms);
  return true;
}

void MeteorEventLog::OnMeteorEvent(const MeteorEvent& event) {
  if (!pattern_.empty() && DayOf(event.start_ms) != day_) OpenDay(event.start_ms);
  if (pattern_.empty() && !file_.IsOpen()) return;
  if (file_.IsOpen() && file_.Put(MeteorEventRow(event) + "\n")) {
    failure_told_ = false;
    return;
  }
  ++rows_lost_;
  if (!failure_told_ && failed_) failed_(open_failure_.empty() ? file_.Failure() : open_failure_);
  failure_told_ = true;
}

bool MeteorEventLog::Close(std::string& error) {
  if (!file_.IsOpen() || file_.Close()) return true;
  error = file_.Failure();
  return false;
}
