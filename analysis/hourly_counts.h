#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "analysis/meteor_event.h"
#include "dsp/extended.h"

inline constexpr std::int64_t kMillisecondsPerHour = 3'600'000;

// The days in a month of the proleptic Gregorian calendar: 28 to 31.
int DaysInMonth(int year, int month);
// The number of the UTC hour from 1970-01-01 00:00, and its first millisecond.
std::int64_t HourNumber(int year, int month, int day, int hour);
std::int64_t HourOfMilliseconds(std::int64_t utc_ms);

// A UTC month's hours as the monthly counts file shows them.
struct MonthTable {
  static constexpr int kNotObserved = -1;
  int year = 1970;
  int month = 1;
  int days = 31;
  // [day - 1][hour]: the count, or kNotObserved.
  std::array<std::array<int, 24>, 31> hours;

  MonthTable() {
    for (auto& day : hours) day.fill(kNotObserved);
  }
  int Total() const;
};

// Meteors counted per UTC hour, by the hour of their start, beside how much
// of each hour capture covered. An hour counts as observed only when the
// capture covered at least the observed part of it (default 90%); a partly
// observed hour is shown as not observed ("???" in the monthly file) rather
// than with a count that would read as a low rate, and an observed hour
// shows its count as it is, not scaled up to the whole hour.
class HourlyCounts {
 public:
  explicit HourlyCounts(Extended observed_part = 0.9L) : observed_part_(observed_part) {}

  // Capture covered [begin_ms, end_ms).
  void AddCapture(std::int64_t begin_ms, std::int64_t end_ms);
  // A tick at utc_ms covered the time since the tick before it, or one
  // tick's length where that one lies further back than a tick and a half
  // (the first tick, lost capture). Time already covered is not counted
  // twice (a clock set back).
  void AddTick(std::int64_t utc_ms, Extended tick_s);
  // Counts a meteor in the hour it started; other kinds are not counted.
  void AddEvent(const MeteorEvent& event);
  // The hours a file of ours for the same month showed (a run restarted
  // within the month) keep their counts where this run did not observe them
  // (a part of an hour is not observed).
  void KeepEarlier(const MonthTable& table);

  int Count(std::int64_t hour) const;
  std::int64_t CoveredMs(std::int64_t hour) const;
  bool Observed(std::int64_t hour) const;
  // The months this run covered any of, in order, as (year, month).
  std::vector<std::pair<int, int>> Months() const;
  MonthTable Month(int year, int month) const;

 private:
  struct Hour {
    int count = 0;
    std::int64_t covered_ms = 0;
  };
  Hour& At(std::int64_t hour);

  Extended observed_part_;
  std::map<std::int64_t, Hour> hours_;
  std::map<std::int64_t, int> earlier_;
  // The hour the last capture went to: ticks mostly land there.
  Hour* current_ = nullptr;
  std::int64_t current_hour_ = 0;
  bool any_tick_ = false;
  std::int64_t last_tick_ms_ = 0;
};
