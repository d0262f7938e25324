#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/column_times.h"
#include "display/locale_texts.h"

// The texts that say what a picture covers, for its plots and annotations.

// "2026-12-16 23:59:20 to 2026-12-17 00:16:12 UTC"; the second date is left
// out when it is the first's; "local" instead of "UTC" for local times.
std::string SpanText(const LocalTime& first, const LocalTime& last, bool utc);
// The same for two WallMilliseconds values of times already in that zone.
std::string WallSpanText(std::int64_t first_ms, std::int64_t last_ms, bool utc);

// "Centre 1000.25 Hz  Width 10 Hz  Interval 40 (1.280 s)  Gain 0 dB": the
// centre exact to four decimals (at least two), or with centre_decimals as
// a control shows it, the width, the ticks per column and what they last,
// the display gain, and the greys' levels when the user chose them ("  Greys
// 12 to 42 dB").
std::string SettingsText(const ColumnSettings& settings, std::string_view separator,
                         std::optional<int> centre_decimals = std::nullopt);

// The annotation of an auto-saved picture, in the form Save Dopplergram
// writes but stating the span the picture covers and the settings its
// columns were drawn with: "17/12/2026 07:00:00 to 07:16:54  Centre
// 1000.25 Hz  Width 10 Hz  Night run" (the second date only when it differs).
std::string SpanAnnotation(const LocaleTexts& locale, const LocalTime& first, const LocalTime& last,
                           const ColumnSettings& settings, std::string_view title);

// The title an annotation ends with, naming the station when its code is
// set: "Station XY01  Night run", "Station XY01"; else the title as it is.
std::string StationTitle(std::string_view station_code, std::string_view title);

// A frequency with four decimals, trailing zeros dropped down to two.
std::string FrequencyText(Extended hz, std::string_view separator);
