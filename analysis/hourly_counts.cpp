/*
 * Tallies meteors and captured time per UTC hour and turns them into month tables. Ticks become
 * half-open spans, cut at hour boundaries, while an event goes to the hour of its start; both land
 * in one ordered map keyed by hours since 1970. Counts from an earlier table stay in a separate
 * map and are used only for hours this run did not observe.
 */
#include "analysis/hourly_counts.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // Division truncates toward zero, so a negative remainder takes one more off: hour -1 gives 0 -
  // 1 = day -1, not day 0. b must be positive.
  return a / b - (a % b < 0);
}

std::chrono::year_month_day DateOfHour(std::int64_t hour) {
  using namespace std::chrono;
  return year_month_day(sys_days(days(FloorDiv(hour, 24))));
}

}  // namespace

int DaysInMonth(int year, int month) {
  namespace chrono = std::chrono;
  const chrono::year_month_day_last last{chrono::year{year} / chrono::month{unsigned(month)} /
                                         chrono::last};
  return int(unsigned(last.day()));
}

std::int64_t HourNumber(int year, int month, int day, int hour) {
  namespace chrono = std::chrono;
  const chrono::sys_days date{chrono::year{year} / chrono::month{unsigned(month)} /
                              chrono::day{unsigned(day)}};
  return std::int64_t{date.time_since_epoch().count()} * 24 + hour;
}

std::int64_t HourOfMilliseconds(std::int64_t utc_ms) {
  return FloorDiv(utc_ms, kMillisecondsPerHour);
}

int MonthTable::Total() const {
  int total = 0;
  for (int d = 0; d < days; ++d) {
    // kNotObserved is -1 and must not lower the sum.
    for (int count : hours[d]) total += std::max(count, 0);
  }
  return total;
}

HourlyCounts::Hour& HourlyCounts::At(std::int64_t hour) {
  if (current_ == nullptr || hour != current_hour_) {
    // Creates the hour at zero if it is new. Map nodes stay put on later insertions, so the kept
    // pointer remains valid.
    current_ = &hours_[hour];
    current_hour_ = hour;
  }
  return *current_;
}

void HourlyCounts::AddCapture(std::int64_t begin_ms, std::int64_t end_ms) {
  while (begin_ms < end_ms) {
    const std::int64_t hour = HourOfMilliseconds(begin_ms);
    const std::int64_t part_end = std::min(end_ms, (hour + 1) * kMillisecondsPerHour);
    At(hour).covered_ms += part_end - begin_ms;
    begin_ms = part_end;
  }
}

void HourlyCounts::AddTick(std::int64_t utc_ms, Extended tick_s) {
  std::int64_t begin_ms = utc_ms - std::llround(tick_s * 1000);
  if (any_tick_) {
    const bool follows =
        utc_ms > last_tick_ms_ && utc_ms - last_tick_ms_ <= std::llround(tick_s * 1500);
    // With 32 ms ticks, one 40 ms after the last covers all 40; one 100 ms after covers only its
    // own 32. After a step back, begin_ms lies past utc_ms and AddCapture adds nothing.
    if (follows || begin_ms < last_tick_ms_) begin_ms = last_tick_ms_;
  }
  AddCapture(begin_ms, utc_ms);
  // Moves only forward, so a clock set back adds no coverage until it passes the furthest tick
  // again.
  if (!any_tick_ || utc_ms > last_tick_ms_) last_tick_ms_ = utc_ms;
  any_tick_ = true;
}

void HourlyCounts::AddEvent(const MeteorEvent& event) {
  if (event.Counted()) ++At(HourOfMilliseconds(event.start_ms)).count;
}

void HourlyCounts::KeepEarlier(const MonthTable& table) {
  for (int d = 0; d < table.days; ++d) {
    for (int h = 0; h < 24; ++h) {
      if (table.hours[d][h] != MonthTable::kNotObserved)
        earlier_[HourNumber(table.year, table.month, d + 1, h)] = table.hours[d][h];
    }
  }
}

int HourlyCounts::Count(std::int64_t hour) const {
  const auto found = hours_.find(hour);
  return found == hours_.end() ? 0 : found->second.count;
}

std::int64_t HourlyCounts::CoveredMs(std::int64_t hour) const {
  const auto found = hours_.find(hour);
  return found == hours_.end() ? 0 : found->second.covered_ms;
}

bool HourlyCounts::Observed(std::int64_t hour) const {
  // At the default part, 3,240,000 ms of the hour are needed.
  return CoveredMs(hour) >= observed_part_ * kMillisecondsPerHour;
}

std::vector<std::pair<int, int>> HourlyCounts::Months() const {
  std::vector<std::pair<int, int>> months;
  for (const auto& [hour, counts] : hours_) {
    // An event alone can create an hour without any coverage.
    if (counts.covered_ms == 0) continue;
    const auto date = DateOfHour(hour);
    const std::pair<int, int> month{int(date.year()), int(unsigned(date.month()))};
    // Hours come in ascending order, so comparing with the last month is enough to avoid
    // duplicates.
    if (months.empty() || months.back() != month) months.push_back(month);
  }
  return months;
}

MonthTable HourlyCounts::Month(int year, int month) const {
  MonthTable table;
  table.year = year;
  table.month = month;
  table.days = DaysInMonth(year, month);
  const std::int64_t first = HourNumber(year, month, 1, 0);
  for (int d = 0; d < table.days; ++d) {
    for (int h = 0; h < 24; ++h) {
      const std::int64_t hour = first + d * 24 + h;
      int& shown = table.hours[d][h];
      if (Observed(hour)) {
        shown = Count(hour);
      } else if (const auto earlier = earlier_.find(hour); earlier != earlier_.end()) {
        // A restart late in an hour the earlier run observed keeps its count.
        shown = earlier->second;
      }
    }
  }
  return table;
}
