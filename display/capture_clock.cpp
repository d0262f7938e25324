#include "display/capture_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/message_prefix.h"
#include "display/peak_log.h"

namespace {

constexpr Extended kNominalRate = 8000;
// The stream time over which the least lead of the system clock is taken.
constexpr std::int64_t kCheckSeconds = 10;

}  // namespace

CaptureClock::CaptureClock(SystemClock::Zone zone, std::ostream& log, WallClock wall)
    : zone_(zone), log_(log), wall_(std::move(wall)) {}

bool CaptureClock::Restart() {
  const bool gap = anchored_ && counted_ > 0;
  // A sample is delivered only after it was taken: the moment the capture
  // opens is the best guess of its first sample's until the checks steer it.
  StartAt(wall_(), rate_);
  return gap;
}

void CaptureClock::StartAt(std::int64_t moment, Extended rate) {
  anchored_ = true;
  anchor_ = Extended(moment);
  samples_ = 0;
  rate_ = rate;
  correction_ = 0;
  target_ = 0;
  counted_ = 0;
  card_rate_.Clear();
  StartChecking();
}

void CaptureClock::StartChecking() {
  least_lead_ = std::numeric_limits<Extended>::max();
  checked_samples_ = 0;
}

std::int64_t CaptureClock::Milliseconds() const {
  if (!anchored_) return wall_();
  return std::int64_t(std::floor(Raw() + correction_));
}

void CaptureClock::SamplesPassed(std::int64_t samples, Extended rate) {
  if (!(rate > 0) || !std::isfinite(rate)) rate = kNominalRate;
  const std::int64_t wall = wall_();
  if (!anchored_) {
    StartAt(wall, rate);
    return;
  }
  if (rate != rate_) {
    // A new calibration counts from here on; the time so far stays.
    anchor_ = Raw();
    samples_ = 0;
    rate_ = rate;
  }
  samples_ += samples;
  counted_ += samples;
  const Extended room = Extended(samples) * 1000 / rate_ * kSlew;
  correction_ += std::clamp(target_ - correction_, -room, room);

  const Extended lead = Extended(wall) - Raw();
  if (lead - correction_ < -kJumpLimit) {
    // No buffer comes before its samples were taken: the clock was set back.
    Jumped(lead, "ahead of", "it steps back to follow the system clock again from ");
    return;
  }
  if (lead < least_lead_) {
    least_lead_ = lead;
    least_counted_ = counted_;
    least_wall_ = wall;
  }
  checked_samples_ += samples;
  if (Extended(checked_samples_) < kCheckSeconds * rate_) return;
  const Extended least = least_lead_;
  StartChecking();
  if (least - correction_ > kJumpLimit) {
    Jumped(least, "behind", "it follows the system clock again from ");
    return;
  }
  target_ = least;
  card_rate_.Add(least_counted_, least_wall_);
}

void CaptureClock::Jumped(Extended lead, const char* direction, const char* action) {
  const Extended drift = std::fabs(lead - correction_);
  correction_ = lead;
  target_ = lead;
  // The system clock's time moved: the rate's checkpoints before it no longer fit.
  card_rate_.Clear();
  StartChecking();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", double(drift) / 1000);
  log_ << kMessagePrefix << "the capture's time had drifted " << seconds << " s " << direction
       << " the system clock; " << action << IsoTimeText(Now()) << std::endl;
}

LocalTime CaptureClock::Now() const {
  return ZoneTime(Milliseconds(), zone_);
}
