#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Every sample on its way into the real ProcessSample, in order. The test
// binary is linked with --wrap for ProcessSample, so the capture layer calls
// the tap, which records the sample and passes it on.
std::vector<std::int16_t>& TappedSamples();

// The number of tapped samples at each display tick.
std::vector<std::size_t>& TickPositions();

// Empties both and installs the tick hook that fills TickPositions.
void ResetTap();
