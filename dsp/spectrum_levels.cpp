#include "dsp/spectrum_levels.h"

#include <cstring>
#include <limits>

#include "dsp/natural_log.h"

namespace {

constexpr Extended kLogOffset = 2.386L;
constexpr Extended kZeroPower = -999;
const Extended kLn10 = std::log(10.0L);
constexpr double kInverseLn10 = 0.43429448190325182765;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// log10 of a positive normal double within 10^-13: the exponent, and the
// mantissa m in [1, 2) as the centre c of its 128th of the octave times
// 1 + r, |r| < 2^-8, whose logarithm six terms of its series give to 10^-17.
// A fifth of the cost of the extended logarithm, and no more is needed to
// know the pixel of nearly every level.
struct QuickLog10Table {
  std::array<double, 128> inverse_centre;
  std::array<double, 128> log10_centre;

  QuickLog10Table() {
    for (int k = 0; k < 128; ++k) {
      inverse_centre[k] = static_cast<double>(1 / (1 + (k + 0.5L) / 128));
      // The logarithm of the centre the rounded inverse stands for.
      log10_centre[k] = static_cast<double>(-std::log10(static_cast<Extended>(inverse_centre[k])));
    }
  }
};

const QuickLog10Table kQuickLog10;

constexpr double kLog10Of2 = 0.30102999566398119521;

// The exponent field of a double between 1 and 2046: normal and finite.
inline bool IsNormal(std::uint64_t bits) {
  return ((bits >> 52) & 0x7FF) - 1 < 0x7FE;
}

inline double QuickLog10(std::uint64_t bits) {
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  const int slice = static_cast<int>((bits >> 45) & 127);
  double mantissa;
  const std::uint64_t one_bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
  std::memcpy(&mantissa, &one_bits, 8);
  const double r = mantissa * kQuickLog10.inverse_centre[slice] - 1;
  const double ln_1_plus_r =
      r * (1 - r * (1.0 / 2 - r * (1.0 / 3 - r * (1.0 / 4 - r * (1.0 / 5 - r * (1.0 / 6))))));
  return (exponent * kLog10Of2 + kQuickLog10.log10_centre[slice]) + ln_1_plus_r * kInverseLn10;
}

// The r-th lowest (from 0) of the extended values, which are few; a NaN,
// which only a made-up spectrum holds, counts as the highest, so that the
// selection always sees an order.
Extended NthLowest(Extended* values, int count, int r) {
  std::nth_element(values, values + r, values + count,
                   [](Extended a, Extended b) { return a < b || (a == a && b != b); });
  return values[r];
}

// The r-th lowest (from 0) of the values, none a NaN. A selection by
// comparisons mispredicts a branch at every other step; counting the values
// into buckets of their range and keeping only the bucket that holds the
// r-th, until few are left, does not.
double NthLowestQuick(double* first, int count, int r) {
  constexpr int kBuckets = 64;
  constexpr int kFew = 16;
  while (count > kFew) {
    // Two of each side by side, so that each waits on the one two back.
    double low = first[0], low_odd = first[0];
    double high = first[0], high_odd = first[0];
    int k = 0;
    for (; k + 2 <= count; k += 2) {
      low = std::min(low, first[k]);
      high = std::max(high, first[k]);
      low_odd = std::min(low_odd, first[k + 1]);
      high_odd = std::max(high_odd, first[k + 1]);
    }
    if (k < count) {
      low = std::min(low, first[k]);
      high = std::max(high, first[k]);
    }
    low = std::min(low, low_odd);
    high = std::max(high, high_odd);
    if (!(low < high)) return low;
    // A hair under kBuckets / (high - low), so that high falls in the last.
    const double scale = kBuckets * (1 - 0x1p-40) / (high - low);
    if (!std::isfinite(scale) || !std::isfinite(high - low)) break;
    const auto bucket = [&](double v) { return static_cast<int>((v - low) * scale); };
    // Two sets of counts, even and odd values: neighbouring levels often
    // share a bucket, and each count would wait on the one before.
    std::array<int, kBuckets> counts{};
    std::array<int, kBuckets> odd_counts{};
    for (k = 0; k + 2 <= count; k += 2) {
      ++counts[bucket(first[k])];
      ++odd_counts[bucket(first[k + 1])];
    }
    if (k < count) ++counts[bucket(first[k])];
    for (int b = 0; b < kBuckets; ++b) counts[b] += odd_counts[b];
    int chosen = 0;
    while (r >= counts[chosen]) r -= counts[chosen++];
    int kept = 0;
    for (k = 0; k < count; ++k) {
      // Written whether kept or not, so that no branch guesses which.
      const double v = first[k];
      first[kept] = v;
      kept += bucket(v) == chosen;
    }
    count = kept;
  }
  std::nth_element(first, first + r, first + count);
  return first[r];
}

// The rank-th lowest (from 0) of the displayed levels but those of indices
// skip_begin to skip_end - 1.
Extended LevelOfRankOutside(const SpectrumLevels& levels, int skip_begin, int skip_end, int rank) {
  // Test spectra may hold a NaN; a selection must only ever see an order.
  const auto ordered_quick = [&](int i) {
    const double q = levels.Quick(i);
    return q == q ? q : kInfinity;
  };
  // Every index but the skipped ones, in order.
  const auto for_each_index = [&](auto&& visit) {
    for (int i = 0; i < skip_begin; ++i) visit(i);
    for (int i = skip_end; i < kDisplayBins; ++i) visit(i);
  };
  // The skipped ones as the highest of all: they rank above every other.
  std::array<double, kDisplayBins> quick;
  for (int i = 0; i < kDisplayBins; ++i) {
    quick[i] = i >= skip_begin && i < skip_end ? kInfinity : ordered_quick(i);
  }
  const double ranked = NthLowestQuick(quick.data(), kDisplayBins, rank);

  // The level's estimate lies within two errors of the estimate of that
  // rank (else more levels than its rank would lie on one side of it).
  // Levels whose estimates are more than four errors below that one are
  // below the level, those more than four above it above; the level is
  // found among the rest, in extended.
  constexpr double kWindow = 4 * SpectrumLevels::kQuickError;
  const double low = ranked - kWindow;
  std::array<Extended, kDisplayBins> close;
  int below = 0;
  int count = 0;
  const auto keep_if_close = [&](int i, bool is_close) {
    if (is_close) close[count++] = levels.Level(i);
  };
  if (std::isfinite(ranked)) {
    for_each_index([&](int i) {
      const double q = ordered_quick(i);
      // Counted without a branch: many levels are below, at random; the
      // one branch, on a distance, is nearly always not taken.
      below += q < low;
      keep_if_close(i, std::fabs(q - ranked) <= kWindow);
    });
  } else {
    for_each_index([&](int i) {
      const double q = ordered_quick(i);
      below += q < low;
      keep_if_close(i, q >= low && q <= ranked + kWindow);
    });
  }
  // The ranked estimate itself is among them: count is at least 1.
  if (count == 1) return close[0];
  return NthLowest(close.data(), count, std::clamp(rank - below, 0, count - 1));
}

}  // namespace

Extended LevelOfPower(Extended power) {
  return power > 0 ? NaturalLog(power) / kLn10 + kLogOffset : kZeroPower;
}

SpectrumLevels::SpectrumLevels() {
  FillLevels(0);
}

void SpectrumLevels::SetLevel(int i, Extended level) {
  value_[i + 1] = level;
  holds_level_[i + 1] = true;
  quick_[i + 1] = static_cast<double>(level);
}

void SpectrumLevels::FillLevels(Extended level) {
  for (int i = -1; i <= kDisplayBins; ++i) SetLevel(i, level);
}

// No power, and powers a double cannot hold, far outside what any input
// gives, have their level taken in full.
[[gnu::always_inline]] inline double SpectrumLevels::QuickLevelOf(Extended power, double rounded) {
  std::uint64_t bits;
  std::memcpy(&bits, &rounded, 8);
  if (!IsNormal(bits) || rounded < 0) [[unlikely]]
    return static_cast<double>(LevelOfPower(power));
  return QuickLog10(bits) + 2.386;
}

void SpectrumLevels::SetPower(int i, Extended power) {
  value_[i + 1] = power;
  holds_level_[i + 1] = false;
  quick_[i + 1] = QuickLevelOf(power, static_cast<double>(power));
}

void SpectrumLevels::EstimateKeptPowers() {
  // The powers rounded first, on the x87 unit, then the estimates on the
  // other, so that neither waits on the other.
  std::array<double, kCount> rounded;
  for (int k = 0; k < kCount; ++k) rounded[k] = static_cast<double>(value_[k]);
  holds_level_.fill(false);
  for (int k = 0; k < kCount; ++k) quick_[k] = QuickLevelOf(value_[k], rounded[k]);
}

int FirstStrongest(const SpectrumLevels& levels, int begin, int end) {
  // Two maxima side by side, so that each waits on the one two back; a NaN
  // never replaces one.
  double highest = -kInfinity;
  double highest_odd = -kInfinity;
  int i = begin;
  for (; i + 2 <= end; i += 2) {
    highest = std::max(highest, levels.Quick(i));
    highest_odd = std::max(highest_odd, levels.Quick(i + 1));
  }
  if (i < end) highest = std::max(highest, levels.Quick(i));
  highest = std::max(highest, highest_odd);
  // The highest level's estimate is within two errors of the highest
  // estimate, so it is among these, and so is every level equal to it.
  const double candidate_floor = highest - 2 * SpectrumLevels::kQuickError;
  int strongest = begin;
  bool found = false;
  Extended strongest_level = 0;
  for (int i = begin; i < end; ++i) {
    if (!(levels.Quick(i) >= candidate_floor)) continue;
    const Extended level = levels.Level(i);
    if (!found || level > strongest_level) {
      strongest = i;
      strongest_level = level;
      found = true;
    }
  }
  return strongest;
}

Extended MedianLevel(const SpectrumLevels& levels) {
  return MedianLevelOutside(levels, 0, 0);
}

Extended MedianLevelOutside(const SpectrumLevels& levels, int skip_begin, int skip_end) {
  const int count = kDisplayBins - (skip_end - skip_begin);
  return LevelOfRankOutside(levels, skip_begin, skip_end, (count - 1) / 2);
}
