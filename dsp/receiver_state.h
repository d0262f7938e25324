#pragma once

#include <array>
#include <cstdint>

#include "dsp/extended.h"

struct TracePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The one record through which the signal chain, the views, the tick and the
// window cooperate. It is a single global (Rx) on purpose: the program is one
// receiver, and every part reads and writes its fields directly. Every field
// starts at zero, as at load time; start-up gives the working defaults.
struct ReceiverState {
  // Receiver settings.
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

  // Down-converter working state.
  Extended OscPhase = 0;
  std::array<Extended, 128> PreI{};
  std::array<Extended, 128> PreQ{};
  std::uint8_t PreIndex = 0;
  std::uint8_t PreCount = 0;
  std::array<Extended, 1024> RingI{};
  std::array<Extended, 1024> RingQ{};
  std::uint16_t FilterIndex = 0;
  std::uint16_t DecimationCount = 0;
  std::array<Extended, 256> HistI{};
  std::array<Extended, 256> HistQ{};
  std::uint16_t HistIndex = 0;
  std::int32_t SampleCount = 0;
  std::int32_t PeakLevel = 0;

  // Spectrum analyser input and output.
  std::array<Extended, 256> FftRe{};
  std::array<Extended, 256> FftIm{};

  // State the display tick and the views keep between ticks.
  std::uint16_t TickCount = 0;
  bool InTick = false;
  Extended PeakFreq = 0;
  std::array<TracePoint, 205> PrevTrace{};
  std::uint16_t ColumnX = 0;
  Extended LastColumnTime = 0;
};

extern ReceiverState Rx;

// Puts every field back to its load-time zero (for tests and the renderer).
void ResetReceiverState();
