/*
 * Builds the one-line texts that state a picture's time span, settings and title. Both span
 * functions end in one formatter that prints the fields as given, so any zone conversion has to
 * come before it. Stored units become shown ones on the way: output rate times 0.8 is the width in
 * hertz, gain times 10 the level in dB.
 */
#include "display/plot_texts.h"

#include <cstdio>

#include "dsp/number_text.h"

namespace {

// Seconds a tick lasts: 256 samples at 8000 a second.
constexpr Extended kSecondsPerTick = 0.032L;

// The remainders cap each field's digits, so even out-of-range values fit the 16 bytes.
std::string DateText(const LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year % 10000, t.month % 100, t.day % 100);
  return text;
}

std::string ClockText(const LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

std::string FieldsSpanText(const LocalTime& first, const LocalTime& last, bool utc) {
  std::string text = DateText(first) + " " + ClockText(first) + " to ";
  if (DateText(last) != DateText(first)) text += DateText(last) + " ";
  return text + ClockText(last) + " " + ZoneName(utc);
}

// black_db is the upper end: 42 with a range of 30 gives 12 to 42 dB.
std::string ContrastText(const std::optional<GreyContrast>& contrast) {
  if (!contrast) return {};
  return "  Greys " + std::to_string(contrast->black_db - contrast->range_db) + " to " +
         std::to_string(contrast->black_db) + " dB";
}

}  // namespace

std::string SpanText(const LocalTime& first, const LocalTime& last, bool utc) {
  return FieldsSpanText(InZone(first, utc), InZone(last, utc), utc);
}

// No InZone here: the values already count that zone's wall clock, and converting would shift them
// again.
std::string WallSpanText(std::int64_t first_ms, std::int64_t last_ms, bool utc) {
  return FieldsSpanText(FromWallMilliseconds(first_ms), FromWallMilliseconds(last_ms), utc);
}

std::string SpanAnnotation(const LocaleTexts& locale, const LocalTime& first, const LocalTime& last,
                           const ColumnSettings& settings, std::string_view title) {
  const std::string separator = locale.DecimalSeparator();
  const bool same_day =
      first.year == last.year && first.month == last.month && first.day == last.day;
  return locale.DateTimeText(first) + " to " +
         (same_day ? locale.LongTime(last) : locale.DateTimeText(last)) + "  Centre " +
         FormatFixed(settings.centre, 2, separator) + " Hz  Width " +
         FormatGeneral(settings.output_rate * 0.8L, separator) + " Hz  " + std::string(title);
}

std::string FrequencyText(Extended hz, std::string_view separator) {
  // 1000.25 becomes 1000.2500 and loses two zeros; 1000.1230 loses one.
  std::string text = FormatFixed(hz, 4, separator);
  // Keep two decimals: "1600.00", as the centre-frequency box shows it.
  for (int dropped = 0; dropped < 2 && text.back() == '0'; ++dropped) text.pop_back();
  return text;
}

std::string SettingsText(const ColumnSettings& s, std::string_view separator,
                         std::optional<int> centre_decimals) {
  const std::string centre = centre_decimals ? FormatFixed(s.centre, *centre_decimals, separator)
                                             : FrequencyText(s.centre, separator);
  // 40 ticks last 40 x 0.032 = 1.280 s; an output rate of 12.5 gives a width of 10 Hz.
  return "Centre " + centre + " Hz  Width " + FormatGeneral(s.output_rate * 0.8L, separator) +
         " Hz  Interval " + std::to_string(s.interval) + " (" +
         FormatFixed(Extended(s.interval) * kSecondsPerTick, 3, separator) + " s)  Gain " +
         FormatGeneral(s.gain * 10, separator) + " dB" + ContrastText(s.contrast);
}

std::string StationTitle(std::string_view station_code, std::string_view title) {
  if (station_code.empty()) return std::string(title);
  // The two blanks part code from title, so they are added only when both are there.
  std::string text = "Station " + std::string(station_code);
  if (!title.empty()) text += "  " + std::string(title);
  return text;
}
