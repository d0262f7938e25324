#pragma once

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dsp/extended.h"

// value rounded to the nearest integer, ties to even, as the program's
// rounding mode (never changed) rounds: static_cast<int>(std::rint(value)),
// for values well inside the range of int. On x86 one fistp does it, where
// the cast would switch the rounding mode to truncation and back around
// it, twice per pixel of every column drawn.
inline int NearestInt(Extended value) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  if constexpr (kExtendedIs80Bit) {
    int rounded;
    __asm__("fistpl %0" : "=m"(rounded) : "t"(value) : "st");
    return rounded;
  }
#endif
  return static_cast<int>(std::rint(value));
}

// The same for a double, with the processor's own conversion where there is
// one: std::rint and a cast cost a call.
inline int NearestInt(double value) {
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(value));
#else
  return static_cast<int>(std::rint(value));
#endif
}
