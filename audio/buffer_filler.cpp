/*
 * Moves samples from the device thread into buffers popped from the free ring, pushes them onto
 * the filled ring and signals the wakeup. Space and Commit work as a pair, and Write is a loop
 * over them. current_, used_ and losing_ are plain members for the device thread, while losses,
 * failure and end are atomics that another thread can read.
 */
#include "audio/buffer_filler.h"

#include <algorithm>
#include <bit>
#include <cstring>

std::span<std::int16_t> BufferFiller::Space() {
  if (!current_) {
    current_ = free_.Pop();
    used_ = 0;
    if (!current_) return {};
    // Getting a buffer ends the run of losses, so the next shortage signals again.
    losing_ = false;
  }
  auto* samples = reinterpret_cast<std::int16_t*>(current_->data);
  return {samples + used_, current_->capacityBytes / 2 - used_};
}

void BufferFiller::Commit(std::size_t samples) {
  if (!current_ || samples == 0) return;
  auto* written = reinterpret_cast<std::int16_t*>(current_->data) + used_;
  // The buffers hold little-endian words whatever the machine.
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < samples; ++i)
      written[i] = static_cast<std::int16_t>(std::rotl(static_cast<std::uint16_t>(written[i]), 8));
  }
  used_ += samples;
  // A full buffer leaves at once, so Write can take an empty span to mean that no buffer was free.
  if (used_ >= current_->capacityBytes / 2) Deliver();
}

void BufferFiller::Write(const std::int16_t* samples, std::size_t count) {
  while (count > 0) {
    const std::span<std::int16_t> space = Space();
    if (space.empty()) {
      Lose(count);
      return;
    }
    const std::size_t n = std::min(count, space.size());
    std::memcpy(space.data(), samples, n * sizeof *samples);
    Commit(n);
    samples += n;
    count -= n;
  }
}

void BufferFiller::Flush() {
  if (current_ && used_ > 0) Deliver();
}

void BufferFiller::Lose(std::size_t samples) {
  if (samples == 0) return;
  lost_.fetch_add(samples, std::memory_order_relaxed);
  // Once per run of losses, so that the user-interface thread reports them
  // even when no buffer comes to wake it.
  if (!losing_) {
    losing_ = true;
    wakeup_.Signal();
  }
}

void BufferFiller::Fail(std::string_view text) {
  int expected = kNoFailure;
  // Only the caller that moves the state from kNoFailure to kFailureWriting touches the text, so a
  // later failure cannot overwrite the first.
  if (!failure_.compare_exchange_strong(expected, kFailureWriting, std::memory_order_relaxed))
    return;
  const std::size_t n = std::min(text.size(), failure_text_.size() - 1);
  std::memcpy(failure_text_.data(), text.data(), n);
  failure_text_[n] = '\0';
  // Pairs with the acquire in Failed: a reader that sees kFailureWritten also sees the finished
  // text.
  failure_.store(kFailureWritten, std::memory_order_release);
  wakeup_.Signal();
}

void BufferFiller::End() {
  ended_.store(true, std::memory_order_release);
  wakeup_.Signal();
}

CaptureBuffer* BufferFiller::TakeCurrent() {
  CaptureBuffer* buffer = current_;
  if (buffer) buffer->bytesRecorded = static_cast<std::uint32_t>(used_ * 2);
  current_ = nullptr;
  used_ = 0;
  losing_ = false;
  return buffer;
}

std::string BufferFiller::FailureText() const {
  if (!Failed()) return {};
  return failure_text_.data();
}

void BufferFiller::Deliver() {
  // The size is set before the push, because the other thread may take the buffer as soon as it is
  // in the ring.
  current_->bytesRecorded = static_cast<std::uint32_t>(used_ * 2);
  filled_.Push(current_);
  current_ = nullptr;
  used_ = 0;
  wakeup_.Signal();
}
