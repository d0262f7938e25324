#pragma once

#include "dsp/extended.h"

// The sine and cosine of one angle in extended precision, for the oscillator's
// angles, which always lie within (-2 pi, 2 pi). The C library's versions
// accept any argument and pay for it with a general argument reduction; with
// the range known, a three-part pi/2 and two short polynomials do the same
// work several times faster, within 2 units in the last place of sinl and cosl.
// Outside the range (never reached by the receiver) it falls back to them.
void SinCos(Extended theta, Extended& sine, Extended& cosine);

// The angles SinCos computes itself: |theta| below this (2 pi, rounded).
inline constexpr Extended kSinCosOwnRange = 6.2831853071795864769L;

// SinCos of two angles at once, the same values to the bit: the two
// polynomials share their coefficients and overlap in the processor.
void SinCosPair(Extended theta0, Extended theta1, Extended& sine0, Extended& cosine0,
                Extended& sine1, Extended& cosine1);
