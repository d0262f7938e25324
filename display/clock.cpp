/*
 * Turns a day fraction back into milliseconds and a local time into UTC. The latter goes through
 * one count of milliseconds since 1970, so that an offset crossing midnight, a month or a year
 * needs no case of its own.
 */
#include "display/clock.h"

#include <cmath>

std::int64_t MillisecondOfDay(Extended time_of_day) {
  return std::llround(time_of_day * kMillisecondsPerDay);
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so that a leap day falls at the end: 1970-01-01 becomes day 306
  // of year 1969, and the result is 719468 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(yoe + era * 400 + (month <= 2));
}

}  // namespace

LocalTime ToUtc(const LocalTime& time) {
  const std::int64_t local_ms =
      DaysFromCivil(time.year, time.month, time.day) * kMillisecondsPerDay +
      time.MillisecondOfDay();
  const std::int64_t utc_ms = local_ms - std::int64_t{time.utc_offset_seconds} * 1000;
  std::int64_t days = utc_ms / kMillisecondsPerDay;
  std::int64_t ms = utc_ms % kMillisecondsPerDay;
  // Division truncates towards zero, so moments before 1970 need a borrow: 1970-01-01 00:30 at
  // +3600 s gives -1800000 ms, hence day -1 and 23:30.
  if (ms < 0) {
    ms += kMillisecondsPerDay;
    --days;
  }
  LocalTime utc;
  CivilFromDays(days, utc.year, utc.month, utc.day);
  utc.hour = int(ms / 3'600'000);
  utc.minute = int(ms / 60'000 % 60);
  utc.second = int(ms / 1000 % 60);
  utc.millisecond = int(ms % 1000);
  utc.utc_offset_seconds = 0;
  return utc;
}
