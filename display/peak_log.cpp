#include "display/peak_log.h"

#include <cmath>

#include "display/daily_file_name.h"
#include "display/display_tick.h"
#include "display/spectrum_view.h"
#include "dsp/number_text.h"
#include "dsp/peak_estimate.h"
#include "dsp/quoted_name.h"
#include "dsp/receiver.h"

PeakLogEntry ColumnEntry(const LocalTime& time, const Receiver& receiver,
                         const SpectrumView& spectrum) {
  PeakLogEntry e;
  e.time = time;
  e.peak_hz = spectrum.PeakFreq();
  e.peak_db = spectrum.PeakLevel() * 10;
  e.centre_hz = receiver.CentreFreq();
  e.scan_width_hz = receiver.OutputRate() * 0.8L;
  const int length = TickTransformLength(receiver.Interval(), receiver.OutputRate());
  e.fine_peak_hz = FinePeakFrequency(receiver, spectrum.PeakIndex(), length);
  e.noise_floor_db = DisplayedNoiseFloor(receiver) * 10;
  e.mid_utc_time = UtcTimeBefore(time, receiver.SpectrumMiddleLag(length), receiver.SampleRate());
  e.warm_up = receiver.SpectrumWarmingUp(length);
  return e;
}

LocalTime UtcTimeBefore(const LocalTime& time, Extended samples, Extended rate) {
  // As the capture clock counts when it has no rate.
  if (!(rate > 0)) rate = 8000;
  // The time is whole milliseconds: taking whole ones off rounds down.
  const Extended milliseconds = samples * 1000 / rate;
  return FromWallMilliseconds(WallMilliseconds(ToUtc(time)) -
                              static_cast<std::int64_t>(std::ceil(milliseconds)));
}

std::optional<Extended> SignalToNoise(const PeakLogEntry& e) {
  if (e.peak_db == kSilenceDb || e.noise_floor_db == kSilenceDb) return std::nullopt;
  return e.peak_db - e.noise_floor_db;
}

ReferenceReading AddReference(PeakLogEntry& entry, const Receiver& main,
                              ReferenceReceiver& reference) {
  const ReferenceReading reading = reference.Read(ReferenceTransformLength(main, reference));
  const ReferenceCorrection correction = reference.Settings().correction;
  entry.correction_kind = correction;
  entry.ref_peak_hz = reading.peak_hz;
  entry.rate_correction.reset();
  entry.corrected_peak_hz.reset();
  if (reading.held) {
    entry.rate_correction = reading.correction;
    entry.corrected_peak_hz = CorrectedFrequency(entry.fine_peak_hz, reading, correction);
  }
  return reading;
}

std::string PeakLogRow(const PeakLogEntry& e, bool reference_columns, PeakLogLayout layout) {
  // Two decimals where the window shows two; four where narrow scans resolve
  // hundredths of a hertz and less.
  std::string row = IsoTimeText(e.time) + "," + FormatFixed(e.peak_hz, 2) + "," +
                    FormatFixed(e.peak_db, 2) + "," + IsoTimeText(ToUtc(e.time)) + "," +
                    FormatFixed(e.centre_hz, 4) + "," + FormatGeneral(e.scan_width_hz) + "," +
                    FormatFixed(e.fine_peak_hz, 4) + "," + FormatFixed(e.noise_floor_db, 2);
  if (layout == PeakLogLayout::Current) {
    const std::optional<Extended> snr = SignalToNoise(e);
    row += "," + IsoTimeText(e.mid_utc_time) + "," + (snr ? FormatFixed(*snr, 2) : "") +
           (e.warm_up ? ",1" : ",0");
  }
  if (!reference_columns) return row;
  const auto optional = [](const std::optional<Extended>& value, int decimals) {
    return value ? FormatFixed(*value, decimals) : std::string();
  };
  // A ratio differs from 1 by parts per million: ten decimals keep a
  // thousandth of one; an offset is in hertz, as the frequencies.
  const int correction_decimals = e.correction_kind == ReferenceCorrection::Ratio ? 10 : 4;
  return row + "," + optional(e.ref_peak_hz, 4) + "," +
         optional(e.rate_correction, correction_decimals) + "," + optional(e.corrected_peak_hz, 4);
}

namespace {

// The renderer's rows go to the file in writes of about this size.
constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

void PeakLog::Create(int fd, std::string name) {
  file_.Adopt(fd, std::move(name));
  buffered_ = true;
  buffer_ = station_lines_ + Header(reference_columns_) + "\n";
}

bool PeakLog::Append(const std::string& path, std::string& error) {
  bool earlier = false;
  if (!file_.Open(path, Header(reference_columns_), "the peak log's header", error,
                  Header(reference_columns_, PeakLogLayout::Earlier), &earlier))
    return false;
  // Scripts read such a file by its own header: its rows keep that shape.
  if (earlier) {
    layout_ = PeakLogLayout::Earlier;
    notice_ = QuotedName(path) +
              " keeps its earlier columns (no mid_utc_time, snr_db or warm_up); a new log "
              "file gets them";
  }
  return true;
}

bool PeakLog::Flush() {
  const bool written = file_.Put(buffer_);
  buffer_.clear();
  return written;
}

bool PeakLog::Start(const std::string& name, std::string& error) {
  if (!IsDailyPattern(name)) return Append(name, error);
  if (std::optional<std::string> problem = DailyPatternProblem(name)) {
    error = *problem;
    return false;
  }
  SetDailyPattern(name);
  return true;
}

void PeakLog::OpenDay(const LocalTime& time) {
  if (file_.IsOpen()) file_.Close();
  day_.reset();
  open_failure_.clear();
  layout_ = PeakLogLayout::Current;
  std::string error;
  if (!Append(DailyFileName(pattern_, time), error)) {
    file_.Close();
    open_failure_ = error;
    return;
  }
  day_ = time;
}

bool PeakLog::Row(const PeakLogEntry& entry) {
  if (!pattern_.empty() && !(day_ && SameDay(*day_, entry.time))) OpenDay(entry.time);
  if (!file_.IsOpen()) {
    if (!pattern_.empty()) ++rows_lost_;
    return false;
  }
  const std::string row = PeakLogRow(entry, reference_columns_, layout_) + "\n";
  if (buffered_) {
    // The renderer's file is incomplete after a failure; it is not kept.
    if (!Failure().empty()) return false;
    buffer_ += row;
    return buffer_.size() < kBufferBytes || Flush();
  }
  if (file_.Put(row)) return true;
  ++rows_lost_;
  return false;
}

bool PeakLog::Close(std::string& error) {
  bool closed = true;
  if (file_.IsOpen()) {
    if (buffered_ && Failure().empty()) closed = Flush();
    if (!file_.Close()) closed = false;
  }
  // The renderer's file is whole or worthless; a log's lost rows were told
  // as they were lost.
  if (buffered_ && !Failure().empty()) closed = false;
  if (!closed) error = Failure();
  return closed;
}
