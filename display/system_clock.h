#pragma once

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
