#pragma once

#include <cstdint>

#include "dsp/receiver.h"

// Reaches into a receiver to set up the state a test starts from: a centre
// below the floor, a history or a spectrum given directly, counters part way.
struct ReceiverTestAccess {
  static ReceiverSettings& Settings(Receiver& r) { return r.settings_; }
  static DownConverterState& Chain(Receiver& r) { return r.chain_; }
  static SpectrumState& Spectrum(Receiver& r) { return r.spectrum_; }
  static std::uint16_t& TickCount(Receiver& r) { return r.tick_count_; }
};
