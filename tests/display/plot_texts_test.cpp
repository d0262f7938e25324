/*
 * Compares whole strings, so the spacing, decimals and separator of a plot's span and settings
 * texts count as much as their numbers. The settings list centre, output rate, gain and interval
 * in that order, and the texts are derived from them: the width is 0.8 of the rate, a gain unit is
 * 10 dB and an interval unit is 32 ms.
 */
#include "display/plot_texts.h"

#include <gtest/gtest.h>

#include "tests/display/display_fakes.h"

namespace {

TEST(PlotTexts, SayTheSpanAndTheSettings) {
  LocalTime late = At(23, 59, 20);
  late.day = 16;
  EXPECT_EQ(SpanText(late, At(0, 16, 12), false),
            "2026-12-16 23:59:20 to 2026-12-17 00:16:12 local");
  // 08:00 at UTC+1 reads 07:00 in UTC. Both ends share a date, so it is written once.
  LocalTime plus_one = At(8, 0);
  plus_one.utc_offset_seconds = 3600;
  EXPECT_EQ(SpanText(plus_one, plus_one, true), "2026-12-17 07:00:00 to 07:00:00 UTC");

  EXPECT_EQ(SettingsText({1000.25L, 12.5L, 1, 40}, "."),
            "Centre 1000.25 Hz  Width 10 Hz  Interval 40 (1.280 s)  Gain 10 dB");
  EXPECT_EQ(SettingsText({1600, 4000, -2, 1}, ","),
            "Centre 1600,00 Hz  Width 3200 Hz  Interval 1 (0,032 s)  Gain -20 dB");
  EXPECT_EQ(FrequencyText(1000.01220703125L, "."), "1000.0122");
  EXPECT_EQ(FrequencyText(999.5L, "."), "999.50");
}

TEST(PlotTexts, AutoSaveAnnotationStatesItsSpan) {
  FixedLocale locale;
  const ColumnSettings settings{1000.25L, 12.5L, 0, 40};
  EXPECT_EQ(SpanAnnotation(locale, At(7, 0), At(7, 16, 54), settings, "Night run"),
            "17/12/2026 07:00:00 to 07:16:54  Centre 1000.25 Hz  Width 10 Hz  Night run");
  // An end at exactly 00:00:00 shows its date alone, and an empty title still leaves the two
  // spaces before it.
  LocalTime late = At(23, 59, 20);
  late.day = 16;
  locale.separator = ",";
  EXPECT_EQ(SpanAnnotation(locale, late, At(0, 0), {1600, 3.125L, 0, 1280}, ""),
            "16/12/2026 23:59:20 to 17/12/2026  Centre 1600,00 Hz  Width 2,5 Hz  ");
}

TEST(PlotTexts, AnAnnotationNamesTheStationWhenItHasACode) {
  struct Case {
    const char* code;
    const char* title;
    const char* shown;
  };
  for (const Case& c : {Case{"", "", ""}, Case{"", "Night run", "Night run"},
                        Case{"XY01", "", "Station XY01"},
                        Case{"XY01", "Night run", "Station XY01  Night run"}}) {
    EXPECT_EQ(StationTitle(c.code, c.title), c.shown) << c.code << "|" << c.title;
  }
}

}  // namespace
