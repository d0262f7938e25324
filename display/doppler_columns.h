#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display/doppler_plot.h"
#include "display/peak_log.h"
#include "dsp/extended.h"

class Receiver;

// The time from one of the receiver's dopplergram columns to the next.
Extended ColumnSeconds(const Receiver& receiver);

// Which dopplergram columns a Doppler plot shows, and where: each at the
// middle of the input its spectrum analysed, corrected by the reference when
// one runs. Left out: the warm-up's columns (their spectra reach back before
// the first sample), those whose reference was lost and, with a least SNR,
// those under it (silence among them). A point is joined to the one before
// when that column was shown too, at most one and a half columns' time
// earlier: a pause or a clock that was set leaves a gap.
class DopplerColumns {
 public:
  // min_snr_db: none shows the columns whatever their SNR.
  DopplerColumns(std::optional<double> min_snr_db, bool utc)
      : min_snr_db_(min_snr_db), utc_(utc) {}

  // The column's point, or none when it is left out. column_seconds: the
  // time from one column to the next.
  std::optional<DopplerPoint> Point(const PeakLogEntry& entry, Extended column_seconds);

  std::int64_t WarmUpLeftOut() const { return warm_up_left_out_; }
  std::int64_t WeakLeftOut() const { return weak_left_out_; }
  // What the plot's title says of the columns it shows.
  std::string Selection() const;

 private:
  bool Weak(const PeakLogEntry& entry) const;

  std::optional<double> min_snr_db_;
  bool utc_;
  std::int64_t warm_up_left_out_ = 0;
  std::int64_t weak_left_out_ = 0;
  // The point of the column before, if it had one.
  std::optional<std::int64_t> previous_ms_;
};
