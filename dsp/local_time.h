#pragma once

#include <cstdint>
#include <string>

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

// Milliseconds since 1970-01-01 00:00 of the time's own fields (its wall
// clock, whatever its zone): the time line the strips and plots count
// minutes and hours on, and for a UTC time the milliseconds since the epoch.
std::int64_t WallMilliseconds(const LocalTime& time);
// The fields of a WallMilliseconds value (its zone offset unknown: 0).
LocalTime FromWallMilliseconds(std::int64_t wall_ms);

// "YYYY-MM-DDTHH:MM:SS.mmm"
std::string IsoTimeText(const LocalTime& time);
