/*
 * Converts between Qt's date-time and LocalTime, and derives the current time from the samples
 * counted.
 */
#include "ui/recording_clock.h"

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
  // Eight samples make a millisecond at 8000 Hz: 12004 samples give 1500 ms, the remainder
  // dropped.
  return ToLocalTime(start_.addMSecs(samples_ / 8));
}
