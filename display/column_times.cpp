#include "display/column_times.h"

#include <chrono>

#include "dsp/receiver.h"

ColumnSettings ColumnSettingsOf(const Receiver& receiver) {
  return {receiver.CentreFreq(), receiver.OutputRate(), receiver.Gain(), receiver.Interval()};
}

void ColumnTimes::Push(const ColumnStamp& column) {
  if (size_ == kCapacity) {
    before_first_ = ring_[start_].time;
    start_ = (start_ + 1) % kCapacity;
    --size_;
  }
  ring_[(start_ + size_) % kCapacity] = column;
  ++size_;
}

void ColumnTimes::Clear() {
  if (size_ > 0) before_first_ = Newest().time;
  start_ = 0;
  size_ = 0;
}

bool ColumnTimes::SettingsUniform() const {
  for (int i = 1; i < size_; ++i) {
    if (!(At(i).settings == At(0).settings)) return false;
  }
  return true;
}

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

LocalTime InZone(const LocalTime& time, bool utc) {
  return utc ? ToUtc(time) : time;
}

const char* ZoneName(bool utc) {
  return utc ? "UTC" : "local";
}
