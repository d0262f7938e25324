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

LocalTime RecordingClock::Now() const {
  const std::int64_t moment = start_ms_ + samples_ / 8;
  // Seconds since the epoch, rounded down also before it.
  const std::int64_t second = moment / 1000 - (moment % 1000 < 0);
  if (second != cached_second_) {
    cached_ = ToLocalTime(start_.addMSecs(second * 1000 - start_ms_));
    cached_second_ = second;
  }
  LocalTime now = cached_;
  now.millisecond = int(moment - second * 1000);
  return now;
}
