/*
 * Reads the system clock as milliseconds since 1970 and splits such a count into date and time
 * fields, local or UTC. SystemClock::Now joins the two steps, while ZoneTime also serves for a
 * moment from elsewhere.
 */
#include "display/system_clock.h"

#include <chrono>
#include <ctime>

LocalTime SystemClock::Now() const {
  return ZoneTime(SystemMilliseconds(), zone_);
}

std::int64_t SystemMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LocalTime ZoneTime(std::int64_t unix_milliseconds, SystemClock::Zone zone) {
  // Seconds and milliseconds, rounded down also before 1970.
  std::int64_t millisecond = unix_milliseconds % 1000;
  // The remainder takes the sign of the dividend: -1 ms gives -1, raised to 999, and the seconds
  // become (-1 - 999) / 1000 = -1, the last second of 1969.
  if (millisecond < 0) millisecond += 1000;
  const std::time_t seconds = std::time_t((unix_milliseconds - millisecond) / 1000);
  std::tm fields{};
  // When localtime_r fails, local turns false, so that the fields and the offset both come out as
  // UTC.
  bool local = zone == SystemClock::Zone::Local && localtime_r(&seconds, &fields) != nullptr;
  if (!local) gmtime_r(&seconds, &fields);
  LocalTime t;
  t.year = fields.tm_year + 1900;
  t.month = fields.tm_mon + 1;
  t.day = fields.tm_mday;
  t.hour = fields.tm_hour;
  t.minute = fields.tm_min;
  // A leap second is shown as the last second of its minute.
  t.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
  t.millisecond = int(millisecond);
  t.utc_offset_seconds = local ? int(fields.tm_gmtoff) : 0;
  return t;
}
