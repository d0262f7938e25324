/*
 * Records each sample on its way into the wrapped ProcessSample, and the running sample count at
 * each display tick; ResetTap empties both lists and installs the tick hook.
 */
#include "tests/audio/sample_tap.h"

#include "dsp/down_converter.h"

std::vector<std::int16_t>& TappedSamples() {
  static std::vector<std::int16_t> samples;
  return samples;
}

std::vector<std::size_t>& TickPositions() {
  static std::vector<std::size_t> ticks;
  return ticks;
}

void ResetTap() {
  TappedSamples().clear();
  TickPositions().clear();
  SetDisplayTickHook([](void*) { TickPositions().push_back(TappedSamples().size()); }, nullptr);
}

// The linker's names for ProcessSample(short) under --wrap.
extern "C" void __real__Z13ProcessSamples(std::int16_t sample);

extern "C" void __wrap__Z13ProcessSamples(std::int16_t sample) {
  // Stored before forwarding, so a tick raised inside the real call counts this sample.
  TappedSamples().push_back(sample);
  __real__Z13ProcessSamples(sample);
}
