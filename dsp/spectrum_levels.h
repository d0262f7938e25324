#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "dsp/extended.h"
#include "dsp/nearest_int.h"

// The 205 bins the views show: display index i (0..204) is the frequency
// CentreFreq + (i - 102) * OutputRate / 256.
inline constexpr int kDisplayBins = 205;
inline constexpr int kCentreIndex = 102;

// The level of a power in log-power units (10 dB): log10(power) + 2.386,
// computed as ln(power) / ln(10) plus 2.386 in extended, or -999 for no power.
Extended LevelOfPower(Extended power);

// The levels of one spectrum at display indices -1 to 205 (the edge bins'
// neighbours are read too, just not shown).
//
// Each level is kept as the power it comes from, with a quick estimate in
// double; the extended logarithm, the costliest step of a spectrum, is taken
// only when a level is read. The views need whole pixels from the levels,
// which the estimate gives unless a level lies within a hair of a pixel's
// edge, and the peak and the noise floor only the order of the levels, which
// the estimates give but for levels within a hair of each other: only those
// few are read in extended, so every result is what the extended levels give.
class SpectrumLevels {
 public:
  // |Quick(i) - Level(i)| stays below this for every finite level of a
  // power, and for every level set directly within +-10^4. The estimate's
  // own error is under 10^-12 (the power rounded to a double, its logarithm
  // from a table and a short series, a few roundings of values under 400).
  static constexpr double kQuickError = 1e-11;

  // Until the first spectrum every level is 0.
  SpectrumLevels();

  // The power of display index i.
  void SetPower(int i, Extended power);
  // The same for every index, in two steps, for the analyser: each power
  // kept as the transform gives it, then all the estimates in one loop.
  void KeepPower(int i, Extended power) { value_[i + 1] = power; }
  void EstimateKeptPowers();
  // A level given as it is, not as a power: for spectra made up by tests.
  void SetLevel(int i, Extended level);
  void FillLevels(Extended level);

  // The extended level, as the analyser has always computed it.
  Extended Level(int i) const {
    return holds_level_[i + 1] ? value_[i + 1] : LevelOfPower(value_[i + 1]);
  }
  // Within kQuickError of Level(i); equal to it for a level of -999.
  double Quick(int i) const { return quick_[i + 1]; }

 private:
  // rounded is the power as a double.
  static double QuickLevelOf(Extended power, double rounded);

  static constexpr int kCount = kDisplayBins + 2;
  std::array<Extended, kCount> value_;
  std::array<double, kCount> quick_;
  std::array<bool, kCount> holds_level_;
};

// The display index of the first of the highest levels among indices begin
// to end - 1 (begin < end); levels that are not a number are passed over.
int FirstStrongest(const SpectrumLevels& levels, int begin, int end);

// The median of the 205 displayed levels: the 103rd from the lowest.
Extended MedianLevel(const SpectrumLevels& levels);
// The median of the displayed levels but those of indices skip_begin to
// skip_end - 1 (0 <= skip_begin <= skip_end <= 205, at least one level
// left): of n levels the ((n + 1) / 2)th from the lowest, a level of the
// spectrum itself rather than a mean of two.
Extended MedianLevelOutside(const SpectrumLevels& levels, int skip_begin, int skip_end);

// What a view draws from level i: NearestInt of scaled(level) clamped to 0
// to top, a value that is not a number giving 0, where scaled is the view's
// extended arithmetic and (quick + offset) * scale, with scale at most 100,
// the same in double. The extended level is read only where the estimate
// lies within a hair of a pixel's edge.
template <class Scaled>
int RoundedScaledLevel(const SpectrumLevels& levels, int i, double offset, double scale, int top,
                       Scaled scaled) {
  // The estimate is within scale * kQuickError plus a few roundings of the
  // extended value; a pixel is decided when it is this far from a half.
  constexpr double kEdgeMargin = 1e-8;
  const double quick = (levels.Quick(i) + offset) * scale;
  if (quick <= -1) return 0;
  if (quick >= top + 1) return top;
  if (quick > -1) {
    const int rounded = NearestInt(quick);
    if (std::fabs(quick - rounded) < 0.5 - kEdgeMargin) return std::clamp(rounded, 0, top);
  }
  Extended v = scaled(levels.Level(i));
  if (!(v >= 0)) v = 0;
  if (v > top) v = top;
  return NearestInt(v);
}
