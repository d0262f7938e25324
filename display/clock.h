#pragma once

#include <cstdint>

#include "dsp/extended.h"
#include "dsp/local_time.h"

// The time of day as a fraction of a day, the form LastColumnTime keeps.
inline Extended TimeOfDay(const LocalTime& t) {
  return Extended(t.MillisecondOfDay()) / kMillisecondsPerDay;
}

// The whole milliseconds since midnight of a fraction made by TimeOfDay. The
// marks count minutes, ten minutes and hours on these integers: multiplying
// the fraction would put 07:00:00.000 a hair before the hour and lose its mark.
std::int64_t MillisecondOfDay(Extended time_of_day);

// The same moment in UTC (offset 0).
LocalTime ToUtc(const LocalTime& time);

// Where the time of day comes from: the system clock in the window, the
// recording's own time line in the renderer, a fixed time in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
};
