#pragma once

#include <string>
#include <string_view>

#include "dsp/extended.h"

// The window's two number forms. Both work on the exact binary value of x and
// round halves away from zero, which printf does not do (it rounds to even).

// Exactly `decimals` decimals; "-" before a negative number. A value that
// rounds to zero is shown without a sign.
std::string FormatFixed(Extended x, int decimals, std::string_view separator = ".");

// The shortest form with at most 15 significant digits: no trailing zeros, no
// separator for a whole number (3200, 2.5, -60). Scientific notation ("1E-6",
// "1.5E20") only for magnitudes of 1e15 and above and non-zero ones below 1e-5.
std::string FormatGeneral(Extended x, std::string_view separator = ".");

// Reads a whole text as a plain decimal number with a point, whatever the
// locale: optional sign, digits with an optional point, optional exponent.
// Fails on anything else, on "inf" and "nan", and on values outside the
// extended range.
bool ParseDecimal(std::string_view text, Extended& value);

// The user's decimal separator, used by every text the program shows. The
// window sets it from the locale at start-up; it is "." until then.
void SetDecimalSeparator(std::string_view separator);
std::string_view DecimalSeparator();
