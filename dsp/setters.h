#pragma once

#include <cstdint>

#include "dsp/extended.h"

inline constexpr int kScanModes = 12;

// The receiver's settings: the sound card's calibrated rate and device, and
// what the setters derive from the controls. Every field starts at zero;
// SetStartControls gives the working defaults.
struct ReceiverSettings {
  Extended SampleRate = 0;
  std::int32_t DeviceIndex = 0;
  Extended CentreFreq = 0;
  std::uint8_t ScanMode = 0;
  bool WideMode = false;
  Extended OutputRate = 0;
  std::uint8_t DecimationFactor = 0;
  std::uint16_t FilterLength = 0;
  const Extended* FilterTaps = nullptr;
  Extended Gain = 0;
  std::uint32_t Interval = 0;
  bool Paused = false;
};
