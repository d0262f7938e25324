#include "display/capture_clock.h"

#include <cmath>
#include <cstdio>

#include "display/message_prefix.h"
#include "display/peak_log.h"

namespace {

constexpr Extended kNominalRate = 8000;
constexpr std::int64_t kMostDrift = 1000;  // ms
// The stream time over which the least lead of the system clock is taken.
constexpr std::int64_t kCheckSeconds = 10;

}  // namespace

CaptureClock::CaptureClock(SystemClock::Zone zone, std::ostream& log, WallClock wall)
    : zone_(zone), log_(log), wall_(std::move(wall)) {}

void CaptureClock::Restart() {
  // A sample is delivered only after it was taken: anchored at the start, the
  // time of a tick is never later than the moment it runs.
  StartAt(wall_(), rate_);
}

void CaptureClock::StartAt(std::int64_t moment, Extended rate) {
  anchored_ = true;
  anchor_ = moment;
  samples_ = 0;
  rate_ = rate;
  least_lead_ = std::numeric_limits<std::int64_t>::max();
  checked_samples_ = 0;
}

std::int64_t CaptureClock::Moment() const {
  return anchor_ + std::int64_t(std::floor(Extended(samples_) * 1000 / rate_));
}

void CaptureClock::SamplesPassed(std::int64_t samples, Extended rate) {
  if (!(rate > 0) || !std::isfinite(rate)) rate = kNominalRate;
  const std::int64_t wall = wall_();
  if (!anchored_) {
    StartAt(wall, rate);
    return;
  }
  // A new calibration counts from here on.
  if (rate != rate_) StartAt(Moment(), rate);
  samples_ += samples;
  const std::int64_t lead = wall - Moment();
  const char* direction = nullptr;
  std::int64_t drift = 0;
  if (lead < -kMostDrift) {
    // A sample cannot be delivered before it was taken: the clock was set back.
    direction = "ahead of";
    drift = -lead;
  } else {
    least_lead_ = std::min(least_lead_, lead);
    checked_samples_ += samples;
    if (Extended(checked_samples_) >= kCheckSeconds * rate_) {
      if (least_lead_ > kMostDrift) {
        direction = "behind";
        drift = least_lead_;
      }
      least_lead_ = std::numeric_limits<std::int64_t>::max();
      checked_samples_ = 0;
    }
  }
  if (direction == nullptr) return;
  const std::int64_t moment = Moment() + (lead < -kMostDrift ? lead : drift);
  StartAt(moment, rate);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", double(drift) / 1000);
  log_ << kMessagePrefix << "the capture's time had drifted " << seconds << " s " << direction
       << " the system clock; it follows the system clock again from "
       << IsoTimeText(ZoneTime(moment, zone_)) << std::endl;
}

LocalTime CaptureClock::Now() const {
  return ZoneTime(anchored_ ? Moment() : wall_(), zone_);
}
