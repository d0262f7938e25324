#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "display/peak_log.h"

namespace {

std::string Printed(const LocalTime& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return text;
}

// The log's time columns read as printf has always written them, fields out
// of their usual range included.
TEST(IsoTimeText, ReadsAsTheFixedWidthFormat) {
  const LocalTime cases[] = {
      {2026, 12, 17, 23, 59, 59, 999}, {0, 1, 1, 0, 0, 0, 0},     {9999, 12, 31, 23, 59, 60, 5},
      {10000, 1, 1, 0, 0, 0, 0},       {-1, 1, 1, 0, 0, 0, 0},    {2026, 1, 1, 0, 0, 0, 1000},
      {2026, 1, 1, 100, 0, 0, 0},      {2026, 1, 1, 0, -5, 0, 0},
  };
  for (const LocalTime& t : cases) EXPECT_EQ(IsoTimeText(t), Printed(t));
  EXPECT_EQ(IsoTimeText(LocalTime{2026, 3, 4, 5, 6, 7, 8}), "2026-03-04T05:06:07.008");

  std::mt19937 random(4);
  std::uniform_int_distribution<int> field(0, 120);
  for (int k = 0; k < 10000; ++k) {
    // Braces take the fields in order, left to right.
    const LocalTime t{field(random) * 90, field(random), field(random),    field(random),
                      field(random),      field(random), field(random) * 9};
    ASSERT_EQ(IsoTimeText(t), Printed(t));
  }
}

}  // namespace
