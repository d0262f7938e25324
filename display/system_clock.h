#pragma once

#include <cstdint>

#include "display/clock.h"

// The date and time of the system clock, to the millisecond: local time with
// its offset from UTC, or UTC itself for observers who keep their records in it.
class SystemClock final : public Clock {
 public:
  enum class Zone { Local, Utc };

  explicit SystemClock(Zone zone = Zone::Local) : zone_(zone) {}

  LocalTime Now() const override;

 private:
  Zone zone_;
};

// The system clock's milliseconds since 1970-01-01 00:00:00 UTC.
std::int64_t SystemMilliseconds();

// That moment's date and time in the zone. Fields that cannot be garbage: a
// moment the local time cannot be found for is given in UTC.
LocalTime ZoneTime(std::int64_t unix_milliseconds, SystemClock::Zone zone);
