#pragma once

#include <limits>
#include <type_traits>

#include "dsp/extended.h"

// An extended value held as two doubles whose sum is exactly that value: the
// high part is the value rounded to a double, the low part what that rounding
// left, which has at most 12 significant bits. Loading or storing a pair of
// doubles costs a fraction of an 80-bit load or store, and the value comes
// back unchanged to the bit, so sums over arrays of them are the same sums.
// Exact for every value the receiver's rings can hold (zero, or well inside
// the range of doubles); a zero may come back with its sign turned positive,
// which no sum that starts from zero can tell.
struct DoublePair {
  double hi = 0;
  double lo = 0;

  DoublePair() = default;
  constexpr DoublePair(Extended value)
      : hi(static_cast<double>(value)), lo(static_cast<double>(value - Extended(hi))) {}
  constexpr operator Extended() const { return Extended(hi) + Extended(lo); }
};

// Where long double is wider than two doubles can carry (binary128 has 113
// significant bits, a pair 106), the pair would drop bits: keep the value.
struct WholeExtended {
  Extended value = 0;

  WholeExtended() = default;
  constexpr WholeExtended(Extended v) : value(v) {}
  constexpr operator Extended() const { return value; }
};

inline constexpr bool kPairHoldsExtended =
    std::numeric_limits<Extended>::digits <= 2 * std::numeric_limits<double>::digits;

using SplitExtended = std::conditional_t<kPairHoldsExtended, DoublePair, WholeExtended>;
