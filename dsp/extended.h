#pragma once

#include <cfloat>

// Every frequency, phase, signal value, coefficient and gain of the receiver is
// held in the x87 80-bit format (64-bit mantissa). On platforms whose long
// double is narrower the program still works, with fewer digits; the build
// says so at configure time.
using Extended = long double;

inline constexpr bool kExtendedIs80Bit = LDBL_MANT_DIG == 64;
