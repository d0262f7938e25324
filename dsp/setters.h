#pragma once

#include <cstdint>

#include "dsp/extended.h"

// The only way the receiver's user-visible settings change. Each stores the
// value, derives what depends on it and publishes its text. None checks its
// argument: the callers keep values in range.
void SetCentreFreq(Extended frequency);
void SetGain(Extended gain);
void SetInterval(std::uint32_t ticks);
void SetPause(bool paused);
void SetScanWidth(std::uint8_t mode);

// The controls as the window's creation sets them: 1600 Hz, gain 0, the
// widest scan width, its interval, running.
void SetStartControls();

inline constexpr int kScanModes = 12;
