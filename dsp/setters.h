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

inline constexpr int kScanModes = 12;
