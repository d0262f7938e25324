#pragma once

#include <cstdint>
#include <cstring>

#include "dsp/extended.h"

// An unsigned integer that orders 80-bit extended values as < does, for every
// value but a NaN (and with -0 just below +0), and gives the value back to the
// bit: the sign, exponent and mantissa read as one 80-bit number, turned over
// for negative values so that larger magnitudes come first.
using ExtendedOrderKey = unsigned __int128;

inline constexpr ExtendedOrderKey kSignKeyBit = ExtendedOrderKey{1} << 79;
inline constexpr ExtendedOrderKey kEightyBits = (ExtendedOrderKey{1} << 80) - 1;

// Only for the x87 layout (kExtendedIs80Bit).
inline ExtendedOrderKey OrderKeyOf(Extended x) {
  std::uint64_t mantissa;
  std::uint16_t sign_exponent;
  std::memcpy(&mantissa, &x, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&x) + 8, 2);
  const ExtendedOrderKey bits = ExtendedOrderKey{sign_exponent} << 64 | mantissa;
  return (bits & kSignKeyBit) != 0 ? ~bits & kEightyBits : bits | kSignKeyBit;
}

inline Extended ValueOfOrderKey(ExtendedOrderKey key) {
  const ExtendedOrderKey bits = (key & kSignKeyBit) != 0 ? key & ~kSignKeyBit : ~key & kEightyBits;
  const auto mantissa = static_cast<std::uint64_t>(bits);
  const auto sign_exponent = static_cast<std::uint16_t>(bits >> 64);
  Extended x = 0;
  std::memcpy(&x, &mantissa, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &sign_exponent, 2);
  return x;
}
