#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>

#include "display/clock.h"
#include "display/system_clock.h"
#include "dsp/extended.h"

// The time of the samples the capture delivers: the system clock's at the
// capture's start, plus the samples since at the calibrated rate. The
// window's columns, peak-log rows and auto-saved pictures are stamped with
// it, so that they follow the sample stream one tick apart however the
// buffers happen to be delivered. Each tick compares it with the system
// clock; when they have drifted apart by more than a second (the clock was
// set, samples were lost, the rate is not the card's) it starts from the
// system clock again, and says so on the log.
class CaptureClock final : public Clock {
 public:
  // Milliseconds since 1970 of the clock it follows.
  using WallClock = std::function<std::int64_t()>;

  CaptureClock(SystemClock::Zone zone, std::ostream& log, WallClock wall = SystemMilliseconds);

  // A capture (re)opens: its first sample is taken now. Without it, the
  // first tick is taken as its own sample's time.
  void Restart();
  // So many more samples have passed, at rate samples a second (the nominal
  // 8000 when rate is not a positive number): before each tick, and for
  // samples the capture lost.
  void SamplesPassed(std::int64_t samples, Extended rate);

  // The time of the latest sample passed; the system clock's before the first.
  LocalTime Now() const override;

 private:
  std::int64_t Moment() const;
  void StartAt(std::int64_t moment, Extended rate);

  SystemClock::Zone zone_;
  std::ostream& log_;
  WallClock wall_;
  bool anchored_ = false;
  std::int64_t anchor_ = 0;
  std::int64_t samples_ = 0;
  Extended rate_ = 8000;
  // The least the system clock was ahead over the stream time checked so far.
  // Buffers wait in a queue before they are delivered, so a sample is always
  // told a little after it was taken; only a lead that never shrinks is drift.
  std::int64_t least_lead_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t checked_samples_ = 0;
};
