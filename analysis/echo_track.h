#pragma once

#include <cstdint>

#include "dsp/extended.h"

// A peak of one tick's spectrum, as a track keeps it.
struct TrackPoint {
  std::int64_t tick = 0;  // the detector's count of ticks
  std::int64_t ms = 0;    // the tick's UTC time
  int bin = 0;            // display index of the peak
  Extended level = 0;     // its level
  Extended floor = 0;     // the level the threshold stood on
};

// One frequency track of the echo detector: a candidate until its peaks
// stood above the threshold on enough ticks in a row, then an echo, whose
// later parts join it when each lasts two ticks in a row.
class EchoTrack {
 public:
  // A part after a gap joins when it lasts this many ticks in a row: a lone
  // noise peak near the track does not stretch the echo by a join gap.
  static constexpr int kJoinTicks = 2;

  bool Active() const { return active_; }
  bool Confirmed() const { return confirmed_; }
  // Where the next peak is looked for.
  int Bin() const { return last_.bin; }
  const TrackPoint& First() const { return first_; }
  const TrackPoint& Last() const { return last_; }
  const TrackPoint& Peak() const { return peak_; }

  void Start(const TrackPoint& point, int confirm_ticks);
  // A peak near the track, on a later tick than the last one given.
  void Above(const TrackPoint& point, int confirm_ticks);
  // After the tick's peaks: a candidate that missed the tick is over, and an
  // echo once more than gap_ticks passed without a part joining.
  bool Ended(std::int64_t tick, int gap_ticks) const;
  void Clear() { *this = EchoTrack(); }

 private:
  void Attach(const TrackPoint& last, const TrackPoint& highest);

  bool active_ = false;
  bool confirmed_ = false;
  int run_ = 0;
  TrackPoint first_;
  TrackPoint last_;
  TrackPoint peak_;
  // A part begun after a gap, not yet joined.
  int pending_ticks_ = 0;
  TrackPoint pending_last_;
  TrackPoint pending_peak_;
};
