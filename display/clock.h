#pragma once

#include <cstdint>

#include "dsp/extended.h"

// A local date and time to the millisecond, as the pictures and texts use it.
struct LocalTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  // Local time minus UTC; 0 when the time is UTC.
  int utc_offset_seconds = 0;

  std::int64_t MillisecondOfDay() const {
    return ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + millisecond;
  }
  bool IsMidnight() const { return MillisecondOfDay() == 0; }
  bool operator==(const LocalTime&) const = default;
};

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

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
