#pragma once

#include "ui/clock.h"

// The local date and time of the system clock, to the millisecond.
class SystemClock final : public Clock {
 public:
  LocalTime Now() const override;
};
