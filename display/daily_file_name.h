#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dsp/local_time.h"

// A log name with %Y, %m or %d in it (peaks-%Y%m%d.csv) is a pattern: a file
// for each day of the rows' own time line, the fields the day's year, month
// and day; a row always goes to the file of its own day.
bool IsDailyPattern(std::string_view name);

// The name of the day's file: %Y, %m and %d replaced, nothing else.
std::string DailyFileName(std::string_view pattern, const LocalTime& day);

// Why the pattern cannot name the files: the fields belong in the file's
// name, not in its folder, and the folder must take new files. Nothing when
// it can.
std::optional<std::string> DailyPatternProblem(const std::string& pattern);

// Whether two times fall on the same day of their own fields.
inline bool SameDay(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}
