#pragma once

#include <array>
#include <cstddef>

#include "dsp/extended.h"

// The pre-decimator's 128-tap low-pass (narrow modes, before decimation by 40).
extern const std::array<Extended, 128> PreTaps;

// The six main low-pass filters, for decimation ratios 2, 4, ... 64; table t
// has 16 * 2^(t+1) - 1 taps.
inline constexpr std::size_t kFilterTableCount = 6;
inline constexpr std::size_t FilterTableLength(std::size_t t) { return (std::size_t{32} << t) - 1; }
extern const std::array<const Extended*, kFilterTableCount> FilterTables;
