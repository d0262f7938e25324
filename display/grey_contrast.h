#pragma once

#include <cstdint>

// The levels the dopplergram's 256 greys span when the user chooses them:
// black at black_db and above, white at black_db - range_db and below, in
// the dB the read-outs show (the display gain plays no part). Without one
// the greys keep their fixed code: white at 0 dB at the display gain, black
// about 60 dB above.
struct GreyContrast {
  int black_db = 0;
  int range_db = 0;

  bool operator==(const GreyContrast&) const = default;
};

inline constexpr int kMinContrastBlackDb = -100;
inline constexpr int kMaxContrastBlackDb = 200;
// Narrower than this, a level would jump from white to black in a few
// hundredths of a dB; 120 dB is twice the fixed code's span.
inline constexpr int kMinContrastRangeDb = 3;
inline constexpr int kMaxContrastRangeDb = 120;

// Whether both values lie within their limits.
bool IsValidContrast(const GreyContrast& contrast);

// The grey (0 black .. 255 white) of a level in bels (tenths of the dB)
// under contrast; a level that is not a number is white.
std::uint8_t ContrastGrey(double level, const GreyContrast& contrast);

// The level in dB that grey g stands for under contrast: the middle of the
// levels drawn in it.
double ContrastLevelDb(int grey, const GreyContrast& contrast);
