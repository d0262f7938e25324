#pragma once

#include <array>
#include <cstdint>

#include "dsp/extended.h"
#include "dsp/spectrum_levels.h"
#include "dsp/split_extended.h"

constexpr std::int32_t BitReverse(std::int32_t value, std::int32_t bits) {
  std::int32_t result = 0;
  for (std::int32_t i = 0; i < bits; ++i) {
    result = 2 * result + value % 2;
    value /= 2;
  }
  return result;
}

// The 8-bit reversal of each position of the 256-point transform.
inline constexpr std::array<std::uint8_t, 256> BitRevTable = [] {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(BitReverse(i, 8));
  return table;
}();

// sin and cos of 2 pi i / 256: computed once, on first use from any thread,
// and only read after that, by every receiver.
const std::array<Extended, 256>& SinTable();
const std::array<Extended, 256>& CosTable();

// The Hann weights 1 - cos(2 pi j / n) for the last n asked for. The tick
// asks for the same n until the interval or the scan width changes, and the
// cosines were most of a spectrum's cost; the values are the very same.
class HannWindow {
 public:
  const std::array<Extended, 256>& Weights(std::int32_t n);

 private:
  std::array<Extended, 256> weights_{};
  std::int32_t length_ = 0;
};

// The spectrum analyser's output and its working space: after
// ComputeSpectrum, Levels holds the level of each display index; the
// transform's other outputs are not read by anything and not kept.
struct SpectrumState {
  SpectrumLevels Levels;
  std::array<SplitExtended, 256> WorkRe{};
  std::array<SplitExtended, 256> WorkIm{};
};

// The display index an output position of the 256-point transform (in
// bit-reversed order) stands for: i - 102 is its bin, taken modulo 256.
constexpr int DisplayIndexOf(int p) {
  return BitRevTable[p ^ 1] - 26;
}

// The output position of display index i (i from -1 to 205: the edge bins'
// neighbours are computed too, just not shown).
constexpr int DisplayPosition(int i) {
  return BitRevTable[i + 26] ^ 1;
}

// Whether position p is DisplayPosition(i) for an i from -1 to 205: 207 of
// the 256.
constexpr bool HoldsDisplayLevel(int p) {
  const int i = DisplayIndexOf(p);
  return i >= -1 && i <= kDisplayBins;
}
