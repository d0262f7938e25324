#pragma once

#include <array>
#include <cstdint>

// The times of the most recent counted echoes, for their marks on the time
// strip: a fixed ring, so that taking an echo allocates nothing. The window
// shows far fewer columns than a busy shower gives echoes in kCapacity, so
// an echo that drops out of the ring has left the screen long before.
class CountedEchoes {
 public:
  static constexpr int kCapacity = 512;

  // An echo's time, UTC milliseconds since 1970.
  void Add(std::int64_t ms) {
    times_[next_] = ms;
    next_ = (next_ + 1) % kCapacity;
    if (size_ < kCapacity) ++size_;
    ++total_;
  }
  int Size() const { return size_; }
  // 0 is the oldest kept.
  std::int64_t At(int i) const { return times_[(next_ - size_ + i + kCapacity) % kCapacity]; }
  // Echoes ever added: a change says the marks need drawing again.
  std::int64_t Total() const { return total_; }

 private:
  std::array<std::int64_t, kCapacity> times_{};
  int next_ = 0;
  int size_ = 0;
  std::int64_t total_ = 0;
};
