#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "audio/buffer_ring.h"
#include "audio/capture_wakeup.h"

// The device's side of the capture buffers: takes free buffers, fills them
// with samples and hands each full one to the user-interface thread. Used
// from one device thread at a time; it never locks, waits or allocates, so an
// audio callback may call it.
class BufferFiller {
 public:
  BufferFiller(BufferRing& free, BufferRing& filled, CaptureWakeup& wakeup)
      : free_(free), filled_(filled), wakeup_(wakeup) {}
  BufferFiller(const BufferFiller&) = delete;
  BufferFiller& operator=(const BufferFiller&) = delete;

  // Device side. Space is the unwritten rest of the current buffer (a free one
  // is taken when there is none); empty when the device has run out of
  // buffers. Commit marks samples written there; a full buffer goes out.
  std::span<std::int16_t> Space();
  void Commit(std::size_t samples);
  // Copies count samples into the buffers; what finds no buffer is lost.
  void Write(const std::int16_t* samples, std::size_t count);
  // Hands the current buffer over now, however full (at the end of a source).
  void Flush();
  // Samples the device had to drop because no buffer was free.
  void Lose(std::size_t samples);
  // The device has stopped for good; the user-interface thread closes the
  // capture and shows text. The first failure of an open counts.
  void Fail(std::string_view text);
  // The source has come to its end (a recording played out), after its last
  // samples were handed over: nothing more will come, and nothing went wrong.
  void End();

  // Program side, once the device has stopped: the buffer it was filling.
  CaptureBuffer* TakeCurrent();
  // Before an open: forget the failure and the end of the last one.
  void ClearFailure() {
    failure_.store(kNoFailure, std::memory_order_relaxed);
    ended_.store(false, std::memory_order_relaxed);
  }
  bool Failed() const { return failure_.load(std::memory_order_acquire) == kFailureWritten; }
  // Every buffer the source filled was handed over before this turns true.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  std::string FailureText() const;
  std::uint64_t SamplesLost() const { return lost_.load(std::memory_order_relaxed); }

 private:
  static constexpr int kNoFailure = 0;
  static constexpr int kFailureWriting = 1;
  static constexpr int kFailureWritten = 2;

  void Deliver();

  BufferRing& free_;
  BufferRing& filled_;
  CaptureWakeup& wakeup_;
  CaptureBuffer* current_ = nullptr;
  std::size_t used_ = 0;
  bool losing_ = false;
  std::atomic<std::uint64_t> lost_{0};
  std::atomic<int> failure_{kNoFailure};
  std::atomic<bool> ended_{false};
  std::array<char, 256> failure_text_{};
};
