#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "display/clock.h"
#include "display/column_times.h"
#include "display/locale_texts.h"

// Grabs on the clock: auto-save's pictures cut at every N minutes of the
// columns' own time line (local, or UTC under --utc), N dividing 1440 so that
// every day starts a slot at midnight and a slot never straddles two days.
inline constexpr int kLongestGrabMinutes = 1440;
bool ValidGrabMinutes(long long minutes);

// One slot of the clock: its start on the wall-clock time line
// (WallMilliseconds) and its length.
struct GrabSlot {
  std::int64_t start_ms = 0;
  std::int64_t length_ms = 0;
  bool operator==(const GrabSlot&) const = default;
};

// The slot the time falls in.
GrabSlot SlotOf(const LocalTime& time, int minutes);

// "20261217-0700": the name of the slot's picture without its extension.
std::string SlotStem(const GrabSlot& slot);

// The annotation of a slot's picture: the slot's span, whether the picture
// covers only part of it, then the settings and the title as in auto-save's
// other pictures.
std::string SlotAnnotation(const LocaleTexts& locale, const GrabSlot& slot, bool partial,
                           const ColumnSettings& settings, std::string_view title);
