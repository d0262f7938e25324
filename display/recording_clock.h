#pragma once

#include <QDateTime>
#include <cstdint>
#include <limits>
#include <optional>

#include "display/clock.h"

// The recording's own time line: the local time of its first sample plus the
// samples fed so far at the nominal 8000 a second. Rendering days of audio in
// seconds must stamp every column with the time it was recorded, never with
// the wall clock.
class RecordingClock : public Clock {
 public:
  // start in local time, or in UTC (then every time it gives is UTC).
  explicit RecordingClock(const QDateTime& start)
      : start_(start), start_ms_(start.toMSecsSinceEpoch()) {}
  void SetSamplesFed(std::int64_t samples) { samples_ = samples; }
  LocalTime Now() const override;

 private:
  QDateTime start_;
  std::int64_t start_ms_;
  std::int64_t samples_ = 0;
  // The local time of the last whole second asked for: turning a moment into
  // local time looks up the time zone, and the ticks ask 31 times a second.
  // Offsets change only on whole seconds, so within one only the
  // milliseconds differ.
  mutable std::int64_t cached_second_ = std::numeric_limits<std::int64_t>::min();
  mutable LocalTime cached_;
};

LocalTime ToLocalTime(const QDateTime& time);
// The fields read as local time, or as UTC.
QDateTime FromLocalTime(const LocalTime& time, bool utc = false);

// The moment the fields name, read as local time (or as UTC). Nothing when
// the local clock never showed them (the hour skipped when summer time
// begins); the earlier of the two when it showed them twice (the hour
// repeated when it ends), and then repeated is set.
std::optional<QDateTime> MomentOf(const LocalTime& time, bool utc, bool& repeated);
