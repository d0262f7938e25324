/*
 * Converts between Qt's date-times and LocalTime fields, and derives a recording's clock from its
 * start and the samples counted so far, not from the system's time.
 */
#include "display/recording_clock.h"

#include <QDate>
#include <QTime>

LocalTime ToLocalTime(const QDateTime& time) {
  const QDate d = time.date();
  const QTime t = time.time();
  return LocalTime{d.year(),   d.month(),  d.day(),  t.hour(),
                   t.minute(), t.second(), t.msec(), time.offsetFromUtc()};
}

QDateTime FromLocalTime(const LocalTime& time, bool utc) {
  return QDateTime(QDate(time.year, time.month, time.day),
                   QTime(time.hour, time.minute, time.second, time.millisecond),
                   utc ? Qt::UTC : Qt::LocalTime);
}

std::optional<QDateTime> MomentOf(const LocalTime& time, bool utc, bool& repeated) {
  repeated = false;
  // Read as UTC, the fields pass through no daylight-saving rule and give a plain number to
  // subtract offsets from.
  const QDateTime fields = FromLocalTime(time, true);
  if (utc) return fields;
  // The candidates: the fields less each offset in force a day around them;
  // a candidate is a moment when the clock then shows the fields.
  constexpr qint64 kDay = 86'400'000;
  const qint64 as_utc = fields.toMSecsSinceEpoch();
  std::optional<qint64> found;
  for (const qint64 probe : {as_utc - kDay, as_utc + kDay}) {
    const int offset = QDateTime::fromMSecsSinceEpoch(probe, Qt::LocalTime).offsetFromUtc();
    const qint64 moment = as_utc - qint64{offset} * 1000;
    // In a skipped hour neither offset passes, so nothing is found. In a repeated hour both pass
    // with different moments, and the earlier is kept.
    if (QDateTime::fromMSecsSinceEpoch(moment, Qt::LocalTime).offsetFromUtc() != offset) continue;
    if (found && *found != moment) repeated = true;
    if (!found || moment < *found) found = moment;
  }
  if (!found) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*found, Qt::LocalTime);
}

LocalTime RecordingClock::Now() const {
  // Eight samples make a millisecond. At moment -1 the second is -1 and the millisecond 999, never
  // negative.
  const std::int64_t moment = start_ms_ + samples_ / 8;
  // Seconds since the epoch, rounded down also before it.
  const std::int64_t second = moment / 1000 - (moment % 1000 < 0);
  // The calendar conversion runs only when the second changes; cached_ and cached_second_ must
  // change together.
  if (second != cached_second_) {
    cached_ = ToLocalTime(start_.addMSecs(second * 1000 - start_ms_));
    cached_second_ = second;
  }
  LocalTime now = cached_;
  now.millisecond = int(moment - second * 1000);
  return now;
}
