#include "dsp/peak_estimate.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Levels sampled from y = -(x - v)^2 at -1, 0 and 1 give the vertex v
// exactly; three levels that make no peak give 0.
TEST(InterpolatedPeakOffset, IsTheVertexOfTheParabolaThroughTheThreeLevels) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const struct {
    Extended left, peak, right;
    Extended offset;
  } cases[] = {
      {-1.69L, -0.09L, -0.49L, 0.3L},  // towards the stronger right neighbour
      {-0.49L, -0.09L, -1.69L, -0.3L},
      {1, 2, 1, 0},
      {5, 5, 4, -0.5L},  // the left neighbour as strong: halfway to it
      {3, 3, 3, 0},
      {-999, -999, -999, 0},  // silence
      {2, 1, 2, 0},           // a dip, not a peak
      {nan, 1, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(InterpolatedPeakOffset(c.left, c.peak, c.right), c.offset, 1e-15L)
        << double(c.left) << " " << double(c.peak) << " " << double(c.right);
  }
}

}  // namespace
