/*
 * Adds up the seconds of consecutive silent columns and reports one Began when they reach the
 * limit and one Ended at the next column that is not silent.
 */
#include "display/silence_watch.h"

#include "display/peak_log.h"

bool SilentColumn(bool heard, Extended noise_floor_db) {
  return !heard || noise_floor_db <= kSilenceDb;
}

SilenceWatch::Change SilenceWatch::Column(bool silent, Extended seconds) {
  if (!silent) {
    const bool was_told = told_;
    told_ = false;
    // A silence that was told keeps its total here, so that Lasted() can still give its length
    // after Ended.
    if (!was_told) silent_seconds_ = 0;
    return was_told ? Change::Ended : Change::None;
  }
  // After a silence told and ended, a new one counts from nothing.
  if (!told_ && silent_seconds_ >= Extended(limit_.count())) silent_seconds_ = 0;
  silent_seconds_ += seconds;
  if (told_ || silent_seconds_ < Extended(limit_.count())) return Change::None;
  told_ = true;
  return Change::Began;
}
