#pragma once

#include <cstdint>
#include <optional>

#include "dsp/extended.h"

class Receiver;

// What an observer tunes: each value absent leaves the receiver's own.
struct Tuning {
  std::optional<int> mode;  // scan width, 0..11
  std::optional<Extended> centre;
  std::optional<int> gain;
  std::optional<std::uint32_t> interval;
};

// Sets what is given as the user would after start-up, in this order: scan
// width (which takes the mode's own interval and may raise the centre to
// its floor), centre, gain, interval. Values are taken as they are; the
// callers keep them in range.
void ApplyTuning(Receiver& receiver, const Tuning& tuning);

// The receiver's tuning, every value present.
Tuning TuningOf(const Receiver& receiver);

// over's values where it has them, else under's.
Tuning Overlaid(const Tuning& under, const Tuning& over);
