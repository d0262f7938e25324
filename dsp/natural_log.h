#pragma once

#include <cmath>

#include "dsp/extended.h"

// The natural logarithm of a positive, finite extended value, to the bit what
// the C library's logl gives, without its call and its checks for zero,
// negatives, infinities and NaN, which cost a third of a spectrum's logarithms.
// On x86 the C library (glibc) takes ln 2 times log2 from the processor's
// fyl2x, or fyl2xp1 on x - 1 when x is within 0.29 of 1 (more accurate
// there); the same steps here give the same bits. Elsewhere it is logl.
// ln 2 goes in as the constant fldln2 pushes, rounded to nearest: the same
// bits, in a form both GCC and Clang accept.
inline Extended NaturalLog(Extended x) {
#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
  constexpr Extended kLn2 = 0.693147180559945309417232121458176568L;
  const Extended below_one = x - 1.0;
  Extended log;
  if (std::fabs(below_one) <= Extended(0.29)) {
    __asm__("fyl2xp1" : "=t"(log) : "0"(below_one), "u"(kLn2) : "st(1)");
  } else {
    __asm__("fyl2x" : "=t"(log) : "0"(x), "u"(kLn2) : "st(1)");
  }
  return log;
#else
  return std::log(x);
#endif
}
