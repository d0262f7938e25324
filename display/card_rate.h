#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/extended.h"

// The sound card's rate as the system clock measures it.
struct CardRateMeasure {
  Extended hz = 0;
  // The standard error of hz from the checkpoints' scatter about the fitted line.
  Extended uncertainty_hz = 0;
  // The system clock's time between the first checkpoint and the last.
  std::int64_t span_ms = 0;
};

// The rate of a sound card by the system clock: checkpoints of (samples
// counted, system clock then), one for each stretch of stream the capture
// clock checks, taken at its best-delivered buffer, whose system time is
// nearest to its samples' own. The last six hours of them are kept in a ring
// sized once, so that nothing is allocated while samples come in. The rate
// is the slope of the straight line fitted to them by least squares, and its
// uncertainty that slope's standard error: the checkpoints' scatter about the
// line, as the buffers' delivery delays vary, over the square root of their
// spread in time.
class CardRate {
 public:
  // Six hours of ten-second checkpoints, both ends counted.
  static constexpr int kCapacity = 6 * 360 + 1;
  // A measure is given once the checkpoints cover this much of the system clock.
  static constexpr std::int64_t kLeastSpanMs = 10 * 60 * 1000;

  CardRate();

  void Add(std::int64_t samples, std::int64_t wall_ms);
  // The count or the clock started afresh: the checkpoints so far no longer fit.
  void Clear() {
    size_ = 0;
    stale_ = true;
  }
  // Fitted when asked after a new checkpoint, not each time it is shown
  // (the window's status bar asks every second, checkpoints come every ten).
  const std::optional<CardRateMeasure>& Measured() const;

 private:
  struct Checkpoint {
    std::int64_t samples = 0;
    std::int64_t wall_ms = 0;
  };
  const Checkpoint& At(int i) const { return ring_[std::size_t((start_ + i) % kCapacity)]; }
  std::optional<CardRateMeasure> Fit() const;

  std::vector<Checkpoint> ring_;
  int start_ = 0;
  int size_ = 0;
  mutable std::optional<CardRateMeasure> measured_;
  mutable bool stale_ = false;
};

// "card rate 8000.23 Hz by the system clock over 6 h": the span to the
// nearest hour, or to the nearest minute under an hour ("over 25 min").
std::string CardRateText(const CardRateMeasure& measure, std::string_view separator = ".");
// The decimals the rate is worth: 2 to 4, as its uncertainty shows.
int CardRateDecimals(const CardRateMeasure& measure);
// "± 0.01 Hz": to the first decimal that shows it, down to 0.0001 Hz.
std::string CardRateUncertaintyText(const CardRateMeasure& measure,
                                    std::string_view separator = ".");
