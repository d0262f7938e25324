#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "display/clock.h"
#include "display/grey_contrast.h"
#include "dsp/extended.h"

class Receiver;

// The receiver settings a dopplergram column was drawn with.
struct ColumnSettings {
  Extended centre = 0;       // CentreFreq, Hz
  Extended output_rate = 0;  // OutputRate, Hz: the scan width is 0.8 of it
  Extended gain = 0;         // Gain, in steps of 10 dB
  std::uint32_t interval = 0;
  // The greys' levels when the user chose them; none: the fixed code.
  std::optional<GreyContrast> contrast = std::nullopt;

  bool operator==(const ColumnSettings&) const = default;
};

// The settings the receiver draws its columns with now, under contrast.
ColumnSettings ColumnSettingsOf(const Receiver& receiver,
                                std::optional<GreyContrast> contrast = std::nullopt);

// One column as the dopplergram shows it: when it was drawn and with what.
struct ColumnStamp {
  LocalTime time;
  ColumnSettings settings;
  // A gap column: no spectrum, it marks where the capture stopped and came
  // back (its time is the next column's).
  bool gap = false;
};

// What the dopplergram view remembers of the columns it shows, so that the
// scales, the time strip and the plots can say what each column means. It
// follows the picture: column 0 is the leftmost drawn column, and once the
// view is full each new column pushes the oldest out, as the picture scrolls.
// A fixed ring: nothing is allocated per column.
class ColumnTimes {
 public:
  static constexpr int kCapacity = 792;

  // A column was drawn right of the others (scrolling when full).
  void Push(const ColumnStamp& column);
  // The picture was cleared. The last column's time is kept as the one
  // before the next first column, as the picture's own marks compare the
  // first column after a clear with the last before it.
  void Clear();

  int Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // column 0..Size() - 1, from the left.
  const ColumnStamp& At(int column) const { return ring_[(start_ + column) % kCapacity]; }
  const ColumnStamp& Newest() const { return At(size_ - 1); }
  // The time of the column drawn before column 0 (scrolled out, or the last
  // one before a clear); none before the first column ever drawn.
  const std::optional<LocalTime>& BeforeFirst() const { return before_first_; }
  // The columns shown were drawn again under contrast.
  void SetContrast(const std::optional<GreyContrast>& contrast);
  // Whether every column shown was drawn with the same settings.
  bool SettingsUniform() const;

 private:
  std::array<ColumnStamp, kCapacity> ring_{};
  int start_ = 0;
  int size_ = 0;
  std::optional<LocalTime> before_first_;
};

// The number of whole periods from 1970 to a WallMilliseconds value (rounded
// down also before 1970): two times lie in the same minute, ten minutes or
// hour when these are equal.
inline std::int64_t PeriodNumber(std::int64_t wall_ms, std::int64_t period) {
  return wall_ms / period - (wall_ms % period < 0);
}
// The time's fields in UTC when utc is set, else as they are.
LocalTime InZone(const LocalTime& time, bool utc);
// The name of the times shown: "UTC" or "local".
const char* ZoneName(bool utc);
