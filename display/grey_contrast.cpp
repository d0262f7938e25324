/*
 * Maps levels to greys and back over a chosen span in dB.
 */
#include "display/grey_contrast.h"

#include <algorithm>

#include "dsp/nearest_int.h"

bool IsValidContrast(const GreyContrast& c) {
  return c.black_db >= kMinContrastBlackDb && c.black_db <= kMaxContrastBlackDb &&
         c.range_db >= kMinContrastRangeDb && c.range_db <= kMaxContrastRangeDb;
}

std::uint8_t ContrastGrey(double level, const GreyContrast& c) {
  const double white = c.black_db - c.range_db;
  // With black at 50 dB and a range of 50, 2 bels give 20 * 255 / 50 = 102, so grey 153. A range
  // of 0 would divide by zero; IsValidContrast rules it out.
  const double v = (level * 10 - white) * 255 / c.range_db;
  // Also a level that is not a number: no comparison holds for it.
  if (!(v > 0)) return 255;
  if (v >= 255) return 0;
  return std::uint8_t(255 - NearestInt(v));
}

double ContrastLevelDb(int grey, const GreyContrast& c) {
  return c.black_db - c.range_db + double(255 - grey) * c.range_db / 255;
}
