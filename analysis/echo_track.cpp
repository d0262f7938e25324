#include "analysis/echo_track.h"

namespace {

// Keeps the first of equal levels, as the spectrum's strongest bin does.
void KeepHigher(TrackPoint& highest, const TrackPoint& point) {
  if (point.level > highest.level) highest = point;
}

}  // namespace

void EchoTrack::Start(const TrackPoint& point, int confirm_ticks) {
  *this = EchoTrack();
  active_ = true;
  run_ = 1;
  first_ = last_ = peak_ = point;
  confirmed_ = run_ >= confirm_ticks;
}

void EchoTrack::Above(const TrackPoint& point, int confirm_ticks) {
  if (point.tick == last_.tick + 1) {
    ++run_;
    Attach(point, point);
    if (run_ >= confirm_ticks) confirmed_ = true;
    return;
  }
  if (!confirmed_) return;
  if (pending_ticks_ > 0 && point.tick == pending_last_.tick + 1) {
    ++pending_ticks_;
    KeepHigher(pending_peak_, point);
  } else {
    pending_ticks_ = 1;
    pending_peak_ = point;
  }
  pending_last_ = point;
  if (pending_ticks_ >= kJoinTicks) Attach(pending_last_, pending_peak_);
}

void EchoTrack::Attach(const TrackPoint& last, const TrackPoint& highest) {
  last_ = last;
  KeepHigher(peak_, highest);
  pending_ticks_ = 0;
}

bool EchoTrack::Ended(std::int64_t tick, int gap_ticks) const {
  if (!active_) return false;
  if (!confirmed_) return last_.tick != tick;
  // A part begun on the last tick the gap allows may still join on the next.
  const bool part_under_way = pending_ticks_ > 0 && pending_last_.tick == tick;
  return tick - last_.tick > gap_ticks && !part_under_way;
}
