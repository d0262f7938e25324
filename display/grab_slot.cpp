/*
 * Cuts the wall-clock time line into slots of equal length and names and annotates a slot's
 * picture. SlotOf finds the slot of a time; SlotStem and SlotAnnotation turn its start and length
 * back into dates.
 */
#include "display/grab_slot.h"

#include <cstdio>

#include "dsp/number_text.h"

namespace {

constexpr std::int64_t kMillisecondsPerMinute = 60'000;

// Floor division: times before 1970 still fall in the slot that starts before them.
std::int64_t FloorTo(std::int64_t value, std::int64_t step) {
  // Division rounds toward zero, so a negative value with a remainder needs one step less: -1 with
  // a step of 60000 gives -60000, not 0.
  std::int64_t q = value / step;
  if (value % step != 0 && value < 0) --q;
  return q * step;
}

}  // namespace

bool ValidGrabMinutes(long long minutes) {
  // The lower limit is tested first, which keeps 0 out of the remainder. 15 divides 1440 and
  // passes; 7 leaves 5 and fails.
  return minutes >= 1 && minutes <= kLongestGrabMinutes && kLongestGrabMinutes % minutes == 0;
}

GrabSlot SlotOf(const LocalTime& time, int minutes) {
  const std::int64_t length = std::int64_t(minutes) * kMillisecondsPerMinute;
  return {FloorTo(WallMilliseconds(time), length), length};
}

std::string SlotStem(const GrabSlot& slot) {
  const LocalTime t = FromWallMilliseconds(slot.start_ms);
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute);
  return name;
}

std::string SlotAnnotation(const LocaleTexts& locale, const GrabSlot& slot, bool partial,
                           const ColumnSettings& settings, std::string_view title) {
  const LocalTime first = FromWallMilliseconds(slot.start_ms);
  const LocalTime end = FromWallMilliseconds(slot.start_ms + slot.length_ms);
  // The end is the first moment after the slot, so a slot from 23:00 to midnight ends on the next
  // day and its end is written with the date.
  const bool same_day = first.year == end.year && first.month == end.month && first.day == end.day;
  const std::string separator = locale.DecimalSeparator();
  return locale.DateTimeText(first) + " to " +
         (same_day ? locale.LongTime(end) : locale.DateTimeText(end)) +
         (partial ? " (partial)" : "") + "  Centre " +
         FormatFixed(settings.centre, 2, separator) + " Hz  Width " +
         FormatGeneral(settings.output_rate * 0.8L, separator) + " Hz  " + std::string(title);
}
