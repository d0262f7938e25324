#include "dsp/local_time.h"

#include <chrono>
#include <cstdio>

std::int64_t WallMilliseconds(const LocalTime& t) {
  using namespace std::chrono;
  const sys_days day{year(t.year) / month(unsigned(t.month)) / std::chrono::day(unsigned(t.day))};
  return std::int64_t{day.time_since_epoch().count()} * kMillisecondsPerDay + t.MillisecondOfDay();
}

LocalTime FromWallMilliseconds(std::int64_t wall_ms) {
  using namespace std::chrono;
  const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(wall_ms)));
  const year_month_day date(day);
  const std::int64_t ms =
      wall_ms - std::int64_t{day.time_since_epoch().count()} * kMillisecondsPerDay;
  LocalTime t;
  t.year = int(date.year());
  t.month = int(unsigned(date.month()));
  t.day = int(unsigned(date.day()));
  t.hour = int(ms / 3'600'000);
  t.minute = int(ms / 60'000 % 60);
  t.second = int(ms / 1000 % 60);
  t.millisecond = int(ms % 1000);
  return t;
}

std::string IsoTimeText(const LocalTime& t) {
  // Digits placed by hand: two of these go into every log row, and printf
  // cost more than the rest of the row. Fields out of their usual range
  // (a year past 9999) fall back to it and read the same as ever.
  const auto in = [](int v, int limit) { return v >= 0 && v < limit; };
  if (!(in(t.year, 10000) && in(t.month, 100) && in(t.day, 100) && in(t.hour, 100) &&
        in(t.minute, 100) && in(t.second, 100) && in(t.millisecond, 1000))) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
  }
  char text[] = "0000-00-00T00:00:00.000";
  const auto put = [&](int at, int value, int digits) {
    for (int k = digits - 1; k >= 0; --k, value /= 10) text[at + k] = char('0' + value % 10);
  };
  put(0, t.year, 4);
  put(5, t.month, 2);
  put(8, t.day, 2);
  put(11, t.hour, 2);
  put(14, t.minute, 2);
  put(17, t.second, 2);
  put(20, t.millisecond, 3);
  return std::string(text, sizeof text - 1);
}
