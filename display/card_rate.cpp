/*
 * Measures a sample rate against a wall clock by a least-squares line through checkpoints held in
 * a fixed ring. Adding a checkpoint only marks the cached result stale; the next request refits
 * all of them and keeps the answer, even when there is none. The text functions work on a finished
 * measure alone and need no ring.
 */
#include "display/card_rate.h"

#include <algorithm>
#include <cmath>

#include "dsp/number_text.h"

CardRate::CardRate() : ring_(kCapacity) {}

void CardRate::Add(std::int64_t samples, std::int64_t wall_ms) {
  if (size_ < kCapacity) {
    ring_[std::size_t((start_ + size_) % kCapacity)] = {samples, wall_ms};
    ++size_;
  } else {
    // Full: the oldest checkpoint sits at start_, so it is overwritten and start_ moves to the
    // next oldest, while size_ stays at kCapacity.
    ring_[std::size_t(start_)] = {samples, wall_ms};
    start_ = (start_ + 1) % kCapacity;
  }
  stale_ = true;
}

const std::optional<CardRateMeasure>& CardRate::Measured() const {
  if (stale_) {
    measured_ = Fit();
    stale_ = false;
  }
  return measured_;
}

std::optional<CardRateMeasure> CardRate::Fit() const {
  // The scatter below is divided by size_ - 2, and two checkpoints, which a line fits exactly,
  // would give no error estimate.
  if (size_ < 3) return std::nullopt;
  const Checkpoint& first = At(0);
  const std::int64_t span = At(size_ - 1).wall_ms - first.wall_ms;
  if (span < kLeastSpanMs) return std::nullopt;
  // Counted from the first checkpoint, so that the sums keep their digits.
  Extended mean_x = 0;
  Extended mean_y = 0;
  for (int i = 0; i < size_; ++i) {
    mean_x += Extended(At(i).wall_ms - first.wall_ms) / 1000;
    mean_y += Extended(At(i).samples - first.samples);
  }
  mean_x /= size_;
  mean_y /= size_;
  Extended sxx = 0;
  Extended sxy = 0;
  for (int i = 0; i < size_; ++i) {
    const Extended dx = Extended(At(i).wall_ms - first.wall_ms) / 1000 - mean_x;
    sxx += dx * dx;
    sxy += dx * (Extended(At(i).samples - first.samples) - mean_y);
  }
  if (!(sxx > 0)) return std::nullopt;
  const Extended slope = sxy / sxx;
  Extended squares = 0;
  for (int i = 0; i < size_; ++i) {
    const Extended dx = Extended(At(i).wall_ms - first.wall_ms) / 1000 - mean_x;
    const Extended residual = Extended(At(i).samples - first.samples) - mean_y - slope * dx;
    squares += residual * residual;
  }
  return CardRateMeasure{slope, std::sqrt(squares / (size_ - 2) / sxx), span};
}

std::string CardRateText(const CardRateMeasure& measure, std::string_view separator) {
  constexpr std::int64_t kHour = 3'600'000;
  constexpr std::int64_t kMinute = 60'000;
  // Rounded: a ring of six hours spans a hair less when the card runs fast.
  const std::int64_t minutes = (measure.span_ms + kMinute / 2) / kMinute;
  // 59 min 40 s rounds to 60 minutes and so reads 1 h, not 60 min.
  const std::string span = minutes >= 60
                               ? std::to_string((measure.span_ms + kHour / 2) / kHour) + " h"
                               : std::to_string(minutes) + " min";
  return "card rate " + FormatFixed(measure.hz, 2, separator) + " Hz by the system clock over " +
         span;
}

int CardRateDecimals(const CardRateMeasure& measure) {
  // An uncertainty of 0.0042 is below 0.0095 but not below 0.00095, so it gives 3 decimals.
  int decimals = 2;
  while (decimals < 4 && measure.uncertainty_hz < 0.95L * std::pow(10.0L, -decimals)) ++decimals;
  return decimals;
}

std::string CardRateUncertaintyText(const CardRateMeasure& measure, std::string_view separator) {
  // Rounded up, so that the note never claims more than was measured.
  const int decimals = CardRateDecimals(measure);
  const Extended step = std::pow(10.0L, -decimals);
  // 0.0042 at 3 decimals becomes 0.005; the lower bound of one step keeps a perfect fit from
  // showing as zero.
  const Extended shown = std::max(step, std::ceil(measure.uncertainty_hz / step) * step);
  return "\u00b1 " + FormatFixed(shown, decimals, separator) + " Hz";
}
