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

// The calibrated sample rates taken (Setup, the settings file), in Hz. The
// capture always delivers a nominal 8000 samples a second (a card opened at
// a rate of its own is converted to it), and a real card's rate differs from
// that by parts per thousand, a few percent at worst. Half to twice the
// nominal rate holds every real card and refuses a digit typed too many or
// too few, which would put every frequency shown off by a factor of ten.
inline constexpr std::uint32_t kLowestSampleRate = kNominalSampleRate / 2;
inline constexpr std::uint32_t kHighestSampleRate = kNominalSampleRate * 2;

// PCM, 8000 frames a second of 16 bits: one channel, or two when a reference
// receiver takes the second.
constexpr PcmWaveFormat NominalCaptureFormat(std::uint16_t channels = 1) {
  PcmWaveFormat format;
  format.formatTag = kPcmFormatTag;
  format.channels = channels;
  format.samplesPerSecond = kNominalSampleRate;
  format.bitsPerSample = 16;
  format.blockAlign = format.channels * format.bitsPerSample / 8;
  format.bytesPerSecond = format.samplesPerSecond * format.blockAlign;
  return format;
}
