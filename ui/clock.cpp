/*
 * Rounds a fraction of a day to the nearest whole millisecond.
 */
#include "ui/clock.h"

#include <cmath>

std::int64_t MillisecondOfDay(Extended time_of_day) {
  return std::llround(time_of_day * kMillisecondsPerDay);
}
