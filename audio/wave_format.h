#pragma once

#include <cstdint>

// The capture format as a 16-byte PCM record: the one format every open asks
// the device for.
struct PcmWaveFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t bytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
};
static_assert(sizeof(PcmWaveFormat) == 16);

inline constexpr std::uint16_t kPcmFormatTag = 1;
inline constexpr std::uint32_t kNominalSampleRate = 8000;

extern PcmWaveFormat WaveFormat;

// PCM, one channel, 8000 samples a second of 16 bits; once, at start-up.
void FillWaveFormat();
