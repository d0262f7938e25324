#include "display/system_clock.h"

#include <chrono>
#include <ctime>

LocalTime SystemClock::Now() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm fields{};
  if (zone_ == Zone::Utc)
    gmtime_r(&seconds, &fields);
  else
    localtime_r(&seconds, &fields);
  LocalTime t;
  t.year = fields.tm_year + 1900;
  t.month = fields.tm_mon + 1;
  t.day = fields.tm_mday;
  t.hour = fields.tm_hour;
  t.minute = fields.tm_min;
  // A leap second is shown as the last second of its minute.
  t.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
  t.millisecond = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  if (t.millisecond < 0) t.millisecond += 1000;
  t.utc_offset_seconds = zone_ == Zone::Utc ? 0 : int(fields.tm_gmtoff);
  return t;
}
