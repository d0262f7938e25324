#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/local_time.h"

// The dopplergram columns a render drew: how many, and the times of the
// first and the last.
struct DrawnColumns {
  std::int64_t count = 0;
  LocalTime first;
  LocalTime last;
  void Add(const LocalTime& time) {
    if (count++ == 0) first = time;
    last = time;
  }
};

// The line at the end of a render, without the program's name: the files
// written (the pictures counted, any other named), the span and number of
// the columns, the time taken and the speed, as "wrote out/night-peaks.csv
// and 2 pictures; 2026-12-17 22:00:00 to 2026-12-18 05:59:50 UTC, 22505
// columns, in 41.2 s (699x real time)". Times are the columns' own, local or
// UTC, each zone told by its offset.
std::string RenderSummary(const std::vector<std::string>& written, const DrawnColumns& columns,
                          double recording_seconds, double seconds_taken);

// "YYYY-MM-DD HH:MM:SS" with separator between the date and the time.
std::string SecondText(const LocalTime& time, char separator = ' ');
// An offset from UTC as "UTC+01:00".
std::string UtcOffsetText(int offset_seconds);

// The warning for a recording that ended before its first column, written
// to csv_path with its header alone.
std::string ShortRecordingNote(const std::string& csv_path, double recording_seconds,
                               double column_seconds);
