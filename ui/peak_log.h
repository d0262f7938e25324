#pragma once

#include <cstdio>
#include <string>

#include "dsp/extended.h"
#include "ui/clock.h"

// The peak CSV: one row per dopplergram column with the column's time, the
// strongest displayed bin's frequency and its level. The renderer writes it;
// one format, written here only.
class PeakLog {
 public:
  static constexpr const char* kHeader = "time,peak_hz,peak_db";

  PeakLog() = default;
  PeakLog(const PeakLog&) = delete;
  PeakLog& operator=(const PeakLog&) = delete;
  ~PeakLog();

  // Creates (or replaces) the file and writes the header.
  bool Create(const std::string& path, std::string& error);
  void Row(const LocalTime& time, Extended peak_hz, Extended peak_db);
  // Flushes and closes; false with the system's message if any write failed.
  bool Close(std::string& error);

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
  int error_number_ = 0;
};

// "YYYY-MM-DDTHH:MM:SS.mmm"
std::string IsoTimeText(const LocalTime& time);
// One row without its line end: time, then both numbers with two decimals and a point.
std::string PeakLogRow(const LocalTime& time, Extended peak_hz, Extended peak_db);
