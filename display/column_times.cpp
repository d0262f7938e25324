/*
 * Keeps the columns' stamps in a ring with column 0 at start_, so that scrolling moves an index
 * and no stamps.
 */
#include "display/column_times.h"

#include "dsp/receiver.h"

ColumnSettings ColumnSettingsOf(const Receiver& receiver, std::optional<GreyContrast> contrast) {
  return {receiver.CentreFreq(), receiver.OutputRate(), receiver.Gain(), receiver.Interval(),
          contrast};
}

void ColumnTimes::Push(const ColumnStamp& column) {
  // In a full ring the slot written next is column 0's, so its time is saved first. Advancing
  // start_ and lowering size_ make the write below land in that slot.
  if (size_ == kCapacity) {
    before_first_ = ring_[start_].time;
    start_ = (start_ + 1) % kCapacity;
    --size_;
  }
  ring_[(start_ + size_) % kCapacity] = column;
  ++size_;
}

void ColumnTimes::Clear() {
  // Clearing an empty ring keeps the earlier time.
  if (size_ > 0) before_first_ = Newest().time;
  start_ = 0;
  size_ = 0;
}

bool ColumnTimes::SettingsUniform() const {
  for (int i = 1; i < size_; ++i) {
    if (!(At(i).settings == At(0).settings)) return false;
  }
  return true;
}

LocalTime InZone(const LocalTime& time, bool utc) {
  return utc ? ToUtc(time) : time;
}

const char* ZoneName(bool utc) {
  return utc ? "UTC" : "local";
}

void ColumnTimes::SetContrast(const std::optional<GreyContrast>& contrast) {
  for (int x = 0; x < size_; ++x) ring_[(start_ + x) % kCapacity].settings.contrast = contrast;
}
