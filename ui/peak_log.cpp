/*
 * Writes rows of peaks to a CSV file through buffered stdio. Create comes first, Row appends, and
 * Close gives the verdict: a failed write is only remembered, and later rows are then dropped.
 */
#include "ui/peak_log.h"

#include <cerrno>
#include <cstring>

#include "dsp/number_text.h"

std::string IsoTimeText(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return text;
}

std::string PeakLogRow(const LocalTime& time, Extended peak_hz, Extended peak_db) {
  // The point is passed explicitly, as a decimal comma would split a field in two.
  return IsoTimeText(time) + "," + FormatFixed(peak_hz, 2, ".") + "," +
         FormatFixed(peak_db, 2, ".");
}

PeakLog::~PeakLog() {
  if (file_ != nullptr) std::fclose(file_);
}

bool PeakLog::Create(const std::string& path, std::string& error) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    error = "Cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  failed_ = false;
  if (std::fprintf(file_, "%s\n", kHeader) < 0) {
    failed_ = true;
    error_number_ = errno;
  }
  return true;
}

void PeakLog::Row(const LocalTime& time, Extended peak_hz, Extended peak_db) {
  if (file_ == nullptr || failed_) return;
  const std::string row = PeakLogRow(time, peak_hz, peak_db);
  if (std::fprintf(file_, "%s\n", row.c_str()) < 0) {
    failed_ = true;
    error_number_ = errno;
  }
}

bool PeakLog::Close(std::string& error) {
  if (file_ == nullptr) return !failed_;
  // Closing flushes what is still buffered, so a full disk may show only here. An earlier failure
  // keeps its own errno for the message.
  if (std::fclose(file_) != 0 && !failed_) {
    failed_ = true;
    error_number_ = errno;
  }
  file_ = nullptr;
  if (failed_) error = "Cannot write " + path_ + ": " + std::strerror(error_number_);
  return !failed_;
}
