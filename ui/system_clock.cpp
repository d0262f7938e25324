/*
 * Reads the system clock once and splits it into local calendar fields and milliseconds, so both
 * parts belong to the same instant.
 */
#include "ui/system_clock.h"

#include <chrono>
#include <ctime>

LocalTime SystemClock::Now() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  LocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second is shown as the last second of its minute.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.millisecond = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // Before 1970 the remainder can be negative: -250 becomes 750.
  if (t.millisecond < 0) t.millisecond += 1000;
  return t;
}
