#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "audio/capture_buffer.h"

// A queue of capture buffers between exactly one pushing and one popping
// thread, without locks, so that the audio thread never waits for the
// user-interface thread. Either role may pass to another thread when the
// handover itself is ordered (a joined thread, a stopped stream).
class BufferRing {
 public:
  // Room for every buffer there is, so a push of a buffer that is in no
  // other queue cannot fail.
  static constexpr std::uint32_t kCapacity = kCaptureBufferCount;

  bool Push(CaptureBuffer* buffer) {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == kCapacity) return false;
    slots_[tail % kCapacity] = buffer;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  CaptureBuffer* Pop() {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    if (tail_.load(std::memory_order_acquire) == head) return nullptr;
    CaptureBuffer* buffer = slots_[head % kCapacity];
    head_.store(head + 1, std::memory_order_release);
    return buffer;
  }

  std::size_t Size() const {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
  }

 private:
  std::array<CaptureBuffer*, kCapacity> slots_{};
  // Apart, so that the two threads do not fight over one cache line.
  alignas(64) std::atomic<std::uint32_t> head_{0};
  alignas(64) std::atomic<std::uint32_t> tail_{0};
};
