#pragma once

#include <string>

#include "display/clock.h"

// The user's date, time and number conventions. The window and the renderer
// use the system locale; tests fix one.
class LocaleTexts {
 public:
  virtual ~LocaleTexts() = default;
  virtual std::string ShortDate(const LocalTime& t) const = 0;
  virtual std::string LongTime(const LocalTime& t) const = 0;
  virtual std::string DecimalSeparator() const = 0;

  // Short date and long time, the time left out at exactly midnight.
  std::string DateTimeText(const LocalTime& t) const {
    return t.IsMidnight() ? ShortDate(t) : ShortDate(t) + " " + LongTime(t);
  }
};
