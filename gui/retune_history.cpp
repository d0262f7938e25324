/*
 * Keeps tunings to go back to in a ring: Retuned writes at next_ and steps forward, Take steps
 * back and reads, and ApplyRetune sets the receiver.
 */
#include "gui/retune_history.h"

#include "dsp/receiver.h"

RetuneHistory::Entry RetuneHistory::Of(const Receiver& receiver) {
  return {receiver.CentreFreq(), receiver.ScanMode(), receiver.Interval()};
}

void RetuneHistory::Retuned(const Entry& before, const Entry& after) {
  if (before.centre == after.centre && before.mode == after.mode) return;
  ring_[next_] = before;
  next_ = (next_ + 1) % kCapacity;
  if (size_ < kCapacity) ++size_;
}

std::optional<RetuneHistory::Entry> RetuneHistory::Take() {
  if (size_ == 0) return std::nullopt;
  // Adding kCapacity - 1 steps back without going negative: 0 becomes 31, 5 becomes 4.
  next_ = (next_ + kCapacity - 1) % kCapacity;
  --size_;
  return ring_[next_];
}

void ApplyRetune(Receiver& receiver, const RetuneHistory::Entry& entry) {
  if (receiver.ScanMode() != entry.mode) receiver.SetScanWidth(entry.mode);
  if (receiver.CentreFreq() != entry.centre) receiver.SetCentreFreq(entry.centre);
  if (receiver.Interval() != entry.interval) receiver.SetInterval(entry.interval);
}
