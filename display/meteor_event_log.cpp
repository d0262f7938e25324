#include "display/meteor_event_log.h"

bool MeteorEventLog::Open(const std::string& path, std::string& error) {
  return file_.Open(path, std::string(kMeteorLogHeader), "the meteor event log's header", error);
}

void MeteorEventLog::OnMeteorEvent(const MeteorEvent& event) {
  if (!file_.IsOpen()) return;
  if (file_.Put(MeteorEventRow(event) + "\n")) {
    failure_told_ = false;
    return;
  }
  ++rows_lost_;
  if (!failure_told_ && failed_) failed_(file_.Failure());
  failure_told_ = true;
}

bool MeteorEventLog::Close(std::string& error) {
  if (file_.Close()) return true;
  error = file_.Failure();
  return false;
}
