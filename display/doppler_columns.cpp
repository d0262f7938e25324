/*
 * Decides for each logged column whether the plot shows it, at what time and frequency, and
 * whether a line joins it to the one before. Point keeps state between calls, so the entries must
 * come in the order of their columns. It also counts what it leaves out, which Selection puts into
 * words.
 */
#include "display/doppler_columns.h"

#include "display/column_times.h"
#include "dsp/number_text.h"
#include "dsp/receiver.h"

namespace {

std::string Columns(std::int64_t count, const std::string& what) {
  return std::to_string(count) + (count == 1 ? " " + what + " column" : " " + what + " columns");
}

}  // namespace

Extended ColumnSeconds(const Receiver& receiver) {
  // Without a sample rate 8000 stands in, which also keeps the division from zero.
  const Extended rate = receiver.SampleRate() > 0 ? receiver.SampleRate() : 8000;
  return Extended(receiver.Interval()) * kTickSamples / rate;
}

bool DopplerColumns::Weak(const PeakLogEntry& entry) const {
  if (!min_snr_db_) return false;
  const std::optional<Extended> snr = SignalToNoise(entry);
  // An entry without an SNR counts as weak once a least SNR is set.
  if (!snr) return true;
  // As the log writes it: a row that reads 6.00 is not under 6.
  const std::optional<Extended> written = ParseFloat(FormatFixed(*snr, 2), ".", false);
  return !written || *written < Extended(*min_snr_db_);
}

std::optional<DopplerPoint> DopplerColumns::Point(const PeakLogEntry& entry,
                                                  Extended column_seconds) {
  const bool lost = entry.ref_peak_hz && !entry.corrected_peak_hz;
  if (entry.warm_up || lost || Weak(entry)) {
    // A column is counted under one reason at most, the warm-up first; a lost reference is not
    // counted.
    if (entry.warm_up) {
      ++warm_up_left_out_;
    } else if (!lost) {
      ++weak_left_out_;
    }
    // Forgetting the time keeps the next point from being joined across the column left out.
    previous_ms_.reset();
    return std::nullopt;
  }
  // The lag is taken between two UTC times, then subtracted in the zone shown: a column stamped
  // 12:00:10 whose input has its middle at 12:00:08 moves back 2000 ms.
  const std::int64_t lag_ms =
      WallMilliseconds(ToUtc(entry.time)) - WallMilliseconds(entry.mid_utc_time);
  DopplerPoint point{WallMilliseconds(InZone(entry.time, utc_)) - lag_ms,
                     double(entry.corrected_peak_hz.value_or(entry.fine_peak_hz))};
  // One and a half columns in milliseconds: columns 0.128 s apart join up to 192 ms.
  const Extended most_apart = column_seconds * 1500;
  point.joined = previous_ms_ && point.wall_ms >= *previous_ms_ &&
                 Extended(point.wall_ms - *previous_ms_) <= most_apart;
  previous_ms_ = point.wall_ms;
  return point;
}

std::string DopplerColumns::Selection() const {
  const std::string shown =
      min_snr_db_ ? "columns under " + FormatGeneral(*min_snr_db_) + " dB SNR left out (" +
                        std::to_string(weak_left_out_) + ")"
                  : "all columns";
  return shown + "; " + Columns(warm_up_left_out_, "warm-up") + " left out";
}
