#pragma once

#include <chrono>

#include "dsp/extended.h"

// Whether a column is of digital silence: no sample heard since the last,
// or a noise floor at the silence value.
bool SilentColumn(bool heard, Extended noise_floor_db);

// What usually silences an input, for the messages that say it is.
inline constexpr const char* kSilenceCauses =
    "check that the receiver is on and its audio cable plugged in, and that the card's capture "
    "switch is on and its level up and on the right input (alsamixer, F4)";

// Tells when the input has been silent for a while, and when that ends. A
// column is silent when the samples it took in were all zero, or its noise
// floor is the silence value of the peak log: digital silence (a muted card,
// its capture switch off), where a live input, however weak, always has
// some noise. Time is counted in input, column by
// column, so that a replay or a card that delivers in bursts is judged by
// what it gave. Told once each way, so that a station silent for a week
// writes two lines, not one a column.
class SilenceWatch {
 public:
  enum class Change { None, Began, Ended };

  explicit SilenceWatch(std::chrono::seconds limit) : limit_(limit) {}

  // One column, covering seconds of input.
  Change Column(bool silent, Extended seconds);

  bool Silent() const { return told_; }
  // Seconds of input the silence has lasted (while told), or the last one
  // told lasted (after it ended).
  long long Lasted() const { return static_cast<long long>(silent_seconds_); }
  std::chrono::seconds Limit() const { return limit_; }

 private:
  std::chrono::seconds limit_;
  Extended silent_seconds_ = 0;
  bool told_ = false;
};
