#include "display/peak_log.h"

#include <cerrno>
#include <cstring>

#include "display/spectrum_view.h"
#include "dsp/number_text.h"
#include "dsp/peak_estimate.h"
#include "dsp/receiver.h"

PeakLogEntry ColumnEntry(const LocalTime& time, const Receiver& receiver,
                         const SpectrumView& spectrum) {
  PeakLogEntry e;
  e.time = time;
  e.peak_hz = spectrum.PeakFreq();
  e.peak_db = spectrum.PeakLevel() * 10;
  e.centre_hz = receiver.CentreFreq();
  e.scan_width_hz = receiver.OutputRate() * 0.8L;
  e.fine_peak_hz = FinePeakFrequency(receiver, spectrum.PeakIndex());
  e.noise_floor_db = DisplayedNoiseFloor(receiver) * 10;
  return e;
}

std::string IsoTimeText(const LocalTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return text;
}

std::string PeakLogRow(const PeakLogEntry& e) {
  // Two decimals where the window shows two; four where narrow scans resolve
  // hundredths of a hertz and less.
  return IsoTimeText(e.time) + "," + FormatFixed(e.peak_hz, 2) + "," + FormatFixed(e.peak_db, 2) +
         "," + IsoTimeText(ToUtc(e.time)) + "," + FormatFixed(e.centre_hz, 4) + "," +
         FormatGeneral(e.scan_width_hz) + "," + FormatFixed(e.fine_peak_hz, 4) + "," +
         FormatFixed(e.noise_floor_db, 2);
}

PeakLog::~PeakLog() {
  if (file_ != nullptr) std::fclose(file_);
}

bool PeakLog::Open(const std::string& path, const char* mode, std::string& error) {
  path_ = path;
  failure_.clear();
  file_ = std::fopen(path.c_str(), mode);
  if (file_ == nullptr) {
    error = "Cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void PeakLog::Fail() {
  if (failure_.empty()) failure_ = "Cannot write " + path_ + ": " + std::strerror(errno);
}

bool PeakLog::Create(const std::string& path, std::string& error) {
  if (!Open(path, "wb", error)) return false;
  if (std::fprintf(file_, "%s\n", kHeader) < 0) Fail();
  return true;
}

bool PeakLog::Append(const std::string& path, std::string& error) {
  if (!Open(path, "ab", error)) return false;
  flush_each_row_ = true;
  std::fseek(file_, 0, SEEK_END);
  if (std::ftell(file_) == 0 && (std::fprintf(file_, "%s\n", kHeader) < 0 || std::fflush(file_))) {
    Fail();
  }
  return true;
}

bool PeakLog::Row(const PeakLogEntry& entry) {
  if (file_ == nullptr || !failure_.empty()) return false;
  const std::string row = PeakLogRow(entry);
  if (std::fprintf(file_, "%s\n", row.c_str()) < 0 || (flush_each_row_ && std::fflush(file_))) {
    Fail();
    return false;
  }
  return true;
}

bool PeakLog::Close(std::string& error) {
  if (file_ != nullptr) {
    if (std::fclose(file_) != 0) Fail();
    file_ = nullptr;
  }
  if (!failure_.empty()) error = failure_;
  return failure_.empty();
}
