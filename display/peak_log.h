#pragma once

#include <cstdio>
#include <string>

#include "dsp/extended.h"
#include "display/clock.h"

// What the peak log records of one dopplergram column.
struct PeakLogEntry {
  LocalTime time;               // the column's time: local, or UTC under --utc
  Extended peak_hz = 0;         // PeakFreq, the strongest displayed bin
  Extended peak_db = 0;         // its level
  Extended centre_hz = 0;       // CentreFreq
  Extended scan_width_hz = 0;   // 0.8 x OutputRate
  Extended fine_peak_hz = 0;    // the peak refined between bins
  Extended noise_floor_db = 0;  // median level of the displayed bins
};

// The peak CSV, one row per dopplergram column: the renderer's PREFIX-peaks.csv
// and the window's --log are this one format, written here only. The first
// three columns come first and stay as they are; scripts rely on them.
class PeakLog {
 public:
  static constexpr const char* kHeader =
      "time,peak_hz,peak_db,utc_time,centre_hz,scan_width_hz,fine_peak_hz,noise_floor_db";

  PeakLog() = default;
  PeakLog(const PeakLog&) = delete;
  PeakLog& operator=(const PeakLog&) = delete;
  ~PeakLog();

  // Creates (or replaces) the file and writes the header.
  bool Create(const std::string& path, std::string& error);
  // Opens the file for adding rows, never truncating it; the header is
  // written only when the file is new or empty. Every row is flushed.
  bool Append(const std::string& path, std::string& error);

  // False when this or an earlier write failed; the rows after a failure are
  // dropped, and Failure() says why.
  bool Row(const PeakLogEntry& entry);
  const std::string& Failure() const { return failure_; }

  // Flushes and closes; false with the system's message if any write failed.
  bool Close(std::string& error);

 private:
  bool Open(const std::string& path, const char* mode, std::string& error);
  void Fail();

  std::FILE* file_ = nullptr;
  std::string path_;
  bool flush_each_row_ = false;
  std::string failure_;
};

class Receiver;
class SpectrumView;

// The entry for the column just drawn at this time, from the receiver and the
// spectrum view the same tick drew.
PeakLogEntry ColumnEntry(const LocalTime& time, const Receiver& receiver,
                         const SpectrumView& spectrum);

// "YYYY-MM-DDTHH:MM:SS.mmm"
std::string IsoTimeText(const LocalTime& time);
// One row without its line end; numbers with a point.
std::string PeakLogRow(const PeakLogEntry& entry);
