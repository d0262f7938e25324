#pragma once

#include <optional>
#include <string>

#include "display/clock.h"
#include "dsp/extended.h"
#include "dsp/reference_receiver.h"
#include "picture/appended_file.h"

// What the peak log records of one dopplergram column.
struct PeakLogEntry {
  LocalTime time;               // the column's time: local, or UTC under --utc
  Extended peak_hz = 0;         // PeakFreq, the strongest displayed bin
  Extended peak_db = 0;         // its level
  Extended centre_hz = 0;       // CentreFreq
  Extended scan_width_hz = 0;   // 0.8 x OutputRate
  Extended fine_peak_hz = 0;    // the peak refined between bins
  Extended noise_floor_db = 0;  // median level of the displayed bins
  // The UTC time of the middle of the input the column's spectrum analysed.
  LocalTime mid_utc_time;
  // The spectrum reached back before the chain began to fill.
  bool warm_up = false;
  // With a reference receiver, else all absent: its refined peak, and while
  // it held, the correction and the fine peak corrected by it.
  std::optional<Extended> ref_peak_hz;
  std::optional<Extended> rate_correction;
  std::optional<Extended> corrected_peak_hz;
  ReferenceCorrection correction_kind = ReferenceCorrection::Ratio;
};

// The level in dB the log gives a spectrum that holds no power: digital
// silence, or a history still empty.
inline constexpr Extended kSilenceDb = -9990;

// The peak's level above the noise floor in dB; none for silence.
std::optional<Extended> SignalToNoise(const PeakLogEntry& entry);

// The columns a log's rows have: today's, or those of a file begun before
// the middle time, SNR and warm-up were logged, which keeps them.
enum class PeakLogLayout { Current, Earlier };

// The reference receiver's reading of the moment the main receiver drew the
// column, added to the column's entry; returned for the status texts.
ReferenceReading AddReference(PeakLogEntry& entry, const Receiver& main,
                              ReferenceReceiver& reference);

// The peak CSV, one row per dopplergram column: the renderer's PREFIX-peaks.csv
// and the window's --log are this one format, written here only. The first
// three columns come first and stay as they are; scripts rely on them. With a
// reference receiver the reference's columns follow the others.
class PeakLog {
 public:
  static constexpr const char* kHeader =
      "time,peak_hz,peak_db,utc_time,centre_hz,scan_width_hz,fine_peak_hz,noise_floor_db,"
      "mid_utc_time,snr_db,warm_up";
  static constexpr const char* kEarlierHeader =
      "time,peak_hz,peak_db,utc_time,centre_hz,scan_width_hz,fine_peak_hz,noise_floor_db";
  static constexpr const char* kReferenceColumns = ",ref_peak_hz,rate_correction,corrected_peak_hz";
  static std::string Header(bool reference_columns,
                            PeakLogLayout layout = PeakLogLayout::Current) {
    return std::string(layout == PeakLogLayout::Current ? kHeader : kEarlierHeader) +
           (reference_columns ? kReferenceColumns : "");
  }

  PeakLog() = default;
  PeakLog(const PeakLog&) = delete;
  PeakLog& operator=(const PeakLog&) = delete;

  // Rows with the reference's columns; before Create or Append.
  void SetReferenceColumns(bool on) { reference_columns_ = on; }
  // The station's comment lines (StationCommentLines) that a new file gets
  // before its header; before Create, Append or Start.
  void SetStationLines(std::string lines) {
    station_lines_ = lines;
    file_.SetPreamble(std::move(lines));
  }

  // The renderer's CSV: the header and the rows go, buffered, to fd, a new
  // file of the caller's that stays open; messages call it name.
  void Create(int fd, std::string name);
  // Opens the file at path for adding rows, never truncating it, never
  // waiting (a pipe without a reader is refused) and never through another
  // user's link in a sticky folder. A new or empty file gets the header; a
  // file whose first line is another header is refused, rows are never
  // added under another program's columns; a last line left without its
  // newline is ended first. Every row is written at once, whole or not at
  // all. False with a one-line message when it cannot be used. A file begun
  // with the earlier header keeps its columns, and Notice() says so.
  bool Append(const std::string& path, std::string& error);
  // Instead of Append: rows go to the file of their own day, the pattern's
  // name for the row's time (DailyFileName), opened as Append opens a file
  // when the day's first row comes, so that a new day starts a new file with
  // its header and a day's rows are never split across two files. A day's
  // file that cannot be opened loses its rows and is tried again with the
  // next one.
  void SetDailyPattern(std::string pattern) { pattern_ = std::move(pattern); }
  // --log NAME: SetDailyPattern for a pattern whose folder takes files,
  // else Append.
  bool Start(const std::string& name, std::string& error);

  // A line for standard error about the file Append opened; empty if none.
  const std::string& Notice() const { return notice_; }

  // Adds a row. False when it could not be written whole (a full disk):
  // whatever part of it reached the file is cut off again, Failure() says
  // why, and the next row is tried as usual.
  bool Row(const PeakLogEntry& entry);
  // The latest failure, empty while all went well.
  const std::string& Failure() const {
    return open_failure_.empty() ? file_.Failure() : open_failure_;
  }
  // Rows that could not be written.
  long long RowsLost() const { return rows_lost_; }

  // Writes what is buffered and closes a file it opened itself; false with
  // Failure() in error if this last step failed or, for the renderer's CSV,
  // any row was lost (Row told the log's own losses as they came).
  bool Close(std::string& error);

 private:
  bool Flush();
  void OpenDay(const LocalTime& time);

  AppendedFile file_;
  // The renderer's rows wait here and go in large writes.
  bool buffered_ = false;
  bool reference_columns_ = false;
  std::string station_lines_;
  PeakLogLayout layout_ = PeakLogLayout::Current;
  std::string notice_;
  std::string buffer_;
  long long rows_lost_ = 0;
  std::string pattern_;
  std::optional<LocalTime> day_;
  std::string open_failure_;
};

class Receiver;
class SpectrumView;

// The entry for the column just drawn at this time, from the receiver and the
// spectrum view the same tick drew.
PeakLogEntry ColumnEntry(const LocalTime& time, const Receiver& receiver,
                         const SpectrumView& spectrum);

// One row without its line end; numbers with a point. The reference's columns
// when asked for, empty where the entry has no value.
std::string PeakLogRow(const PeakLogEntry& entry, bool reference_columns = false,
                       PeakLogLayout layout = PeakLogLayout::Current);

// The UTC time so many input samples at rate before time, rounded down to the
// millisecond as the clocks round the columns' times.
LocalTime UtcTimeBefore(const LocalTime& time, Extended samples, Extended rate);
