#pragma once

#include <array>
#include <cstdint>

#include "dsp/extended.h"
#include "dsp/receiver_state.h"

extern std::array<Extended, 256> SinTable;
extern std::array<Extended, 256> CosTable;
extern std::array<std::uint8_t, 256> BitRevTable;

std::int32_t BitReverse(std::int32_t value, std::int32_t bits);

// Fills SinTable, CosTable and BitRevTable; once, before the first spectrum.
void FillAnalysisTables();

// 256-point forward transform in place, natural order in, bit-reversed out.
void FFT(std::array<Extended, 256>& re, std::array<Extended, 256>& im);

// Hann-windows the newest n (1..256) history entries, transforms them and leaves
// the log power of each position in Rx.FftIm.
void ComputeSpectrum(std::int32_t n);

// The 205 bins the views show: display index i (0..204) is the frequency
// CentreFreq + (i - 102) * OutputRate / 256.
inline constexpr int kDisplayBins = 205;
inline constexpr int kCentreIndex = 102;

// The log power of display index i after the last ComputeSpectrum.
inline Extended DisplayLevel(int i) {
  return Rx.FftIm[BitRevTable[i + 26] ^ 1];
}
