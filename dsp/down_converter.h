#pragma once

#include <cstdint>

// Input samples from one display tick to the next.
inline constexpr int kTickSamples = 256;

// Mixes one input sample down around CentreFreq, runs the decimators and, after
// every 256th sample, the display tick hook.
void ProcessSample(std::int16_t sample);

// The display tick that ProcessSample runs after every 256th sample. The shell
// installs it; with none installed nothing runs.
using DisplayTickHook = void (*)(void* context);
void SetDisplayTickHook(DisplayTickHook hook, void* context);
