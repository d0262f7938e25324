#pragma once

#include <optional>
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

// The number rules shared by the options, the settings file, the setup
// dialog and the centre-frequency entry: an optional sign, digits with an
// optional decimal separator (at least one digit), an optional exponent ("E"
// or "e", an optional sign, digits). Values outside the extended range, "inf"
// and "nan" do not convert. With blanks, blanks may stand before and after
// the number. The conversion never depends on the process's locale.
std::optional<Extended> ParseFloat(std::string_view text, std::string_view separator,
                                   bool blanks_allowed);
