#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/meteor_event.h"
#include "picture/appended_file.h"

// --meteor-log FILE of the window and of --headless: a row for each event as
// it ends, added to the file as the peak log's rows are (never truncating,
// the header checked, each row whole or not at all).
class MeteorEventLog final : public MeteorEventSink {
 public:
  // False with a one-line message when the file cannot be used. A name with
  // %Y, %m or %d (DailyFileName) is a file for each UTC day, the day of the
  // event's start, each opened with its header when its first event comes.
  bool Open(const std::string& path, std::string& error);
  // The station's comment lines (StationCommentLines) that a new file gets
  // before its header; before Open.
  void SetStationLines(std::string lines) { file_.SetPreamble(std::move(lines)); }
  // Heard when a row could not be written, once until one is written again:
  // a full disk must not fill the journal with a line per echo.
  void SetFailureAction(std::function<void(const std::string&)> action) {
    failed_ = std::move(action);
  }
  void OnMeteorEvent(const MeteorEvent& event) override;
  // False with the message in error when closing failed.
  bool Close(std::string& error);
  long long RowsLost() const { return rows_lost_; }

 private:
  bool OpenDay(std::int64_t start_ms);

  AppendedFile file_;
  std::string pattern_;
  std::int64_t day_ = -1;  // the UTC day of the open file, since 1970
  std::string open_failure_;
  std::function<void(const std::string&)> failed_;
  bool failure_told_ = false;
  long long rows_lost_ = 0;
};
