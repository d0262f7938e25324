#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "dsp/extended.h"

class Receiver;

// The tunings left by the user's retunes, newest last, so that Undo Retune
// can go back one at a time. A fixed ring: the oldest is forgotten when full.
class RetuneHistory {
 public:
  static constexpr int kCapacity = 32;

  struct Entry {
    Extended centre = 0;
    std::uint8_t mode = 0;
    std::uint32_t interval = 0;
  };

  static Entry Of(const Receiver& receiver);

  // Keeps before when after differs from it in centre or width.
  void Retuned(const Entry& before, const Entry& after);
  bool Empty() const { return size_ == 0; }
  // Takes the newest entry; none when empty.
  std::optional<Entry> Take();

 private:
  std::array<Entry, kCapacity> ring_{};
  int next_ = 0;
  int size_ = 0;
};

// Tunes the receiver to entry: the width first (it sets its own interval and
// may raise the centre), then the centre and the interval, each only when it
// differs.
void ApplyRetune(Receiver& receiver, const RetuneHistory::Entry& entry);
