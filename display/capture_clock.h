#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>

#include "display/card_rate.h"
#include "display/clock.h"
#include "display/system_clock.h"
#include "dsp/extended.h"

// The time of the samples the capture delivers: the system clock's at the
// capture's start, plus the samples since at the calibrated rate, plus a
// correction steered towards the system clock (which NTP keeps). The
// window's columns, peak-log rows and auto-saved pictures are stamped with
// it, so that they follow the sample stream one tick apart however the
// buffers happen to be delivered.
//
// Buffers are always delivered after their samples were taken, so over each
// ten seconds of stream only the least lead of the system clock over the
// samples' time is the clocks' offset. The correction moves towards that
// offset by at most kSlew of the stream time passed (1 ms a second): the
// time never steps back and rows stay strictly increasing, while a card
// that runs up to 0.1 % off its calibrated rate is followed. Only when the
// two part by more than kJumpLimit (the system clock was set, or the rate is
// far from the card's) does the time take the system clock's again, said on
// the log: forward at the end of such ten seconds, back at once when the
// system clock falls behind the samples, since no buffer comes before its
// samples were taken.
class CaptureClock final : public Clock {
 public:
  // Milliseconds since 1970 of the clock it follows.
  using WallClock = std::function<std::int64_t()>;

  // The most the correction moves, as a share of the stream time passed.
  static constexpr Extended kSlew = 0.001L;
  // Parted by more than this (ms), the clocks are no longer steered together.
  static constexpr Extended kJumpLimit = 2000;

  CaptureClock(SystemClock::Zone zone, std::ostream& log, WallClock wall = SystemMilliseconds);

  // A capture (re)opens: its first sample is taken now, and the card's rate
  // is measured afresh. True when samples had passed since the last start:
  // the capture had a gap. Without it, the first tick is taken as its own
  // sample's time.
  bool Restart();
  // So many more samples have passed, at rate samples a second (the nominal
  // 8000 when rate is not a positive number): before each tick, and for
  // samples the capture lost.
  void SamplesPassed(std::int64_t samples, Extended rate);

  // The time of the latest sample passed; the system clock's before the first.
  LocalTime Now() const override;
  // The same in milliseconds since 1970.
  std::int64_t Milliseconds() const;
  // The card's rate by the system clock since the last start, over the last
  // six hours; none until ten minutes are covered.
  std::optional<CardRateMeasure> MeasuredCardRate() const { return card_rate_.Measured(); }

 private:
  // The samples' time without the correction, ms since 1970.
  Extended Raw() const { return anchor_ + Extended(samples_) * 1000 / rate_; }
  void StartAt(std::int64_t moment, Extended rate);
  void StartChecking();
  // The system clock and the samples parted by more than the limit: the
  // time becomes the samples' plus lead, and the line says so.
  void Jumped(Extended lead, const char* direction, const char* action);

  SystemClock::Zone zone_;
  std::ostream& log_;
  WallClock wall_;
  bool anchored_ = false;
  Extended anchor_ = 0;
  std::int64_t samples_ = 0;
  Extended rate_ = 8000;
  Extended correction_ = 0;
  // Where the correction is steered: the last least lead checked.
  Extended target_ = 0;
  // All samples since the start, whatever the rate: what the card's rate counts.
  std::int64_t counted_ = 0;
  // The least lead of the system clock over the samples' time (without the
  // correction) in the stream time checked so far, and where it was seen.
  Extended least_lead_ = std::numeric_limits<Extended>::max();
  std::int64_t least_counted_ = 0;
  std::int64_t least_wall_ = 0;
  std::int64_t checked_samples_ = 0;
  CardRate card_rate_;
};
