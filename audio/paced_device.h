#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "audio/capture_backend.h"

// Samples at the nominal rate from something that is not a sound card.
class PacedSource {
 public:
  virtual ~PacedSource() = default;
  // Up to count samples; fewer, and then 0, only at the end.
  virtual std::size_t Fill(std::int16_t* out, std::size_t count) = 0;
  // Why the source ended early; empty at a normal end.
  virtual std::string Error() const { return {}; }
};

// Plays a source in real time as a sound card would: one full buffer every
// 64 ms on a thread of its own, against deadlines counted from the start so
// that it keeps time over hours. When no buffer is free the samples are lost.
// At the end of the source it falls silent and stays open; a source that
// fails stops the capture with its error.
class PacedDevice final : public CaptureDevice {
 public:
  static constexpr std::chrono::milliseconds kPeriod{64};

  PacedDevice(PacedSource& source, BufferFiller& filler) : source_(source), filler_(filler) {}
  ~PacedDevice() override { Stop(); }
  PacedDevice(const PacedDevice&) = delete;
  PacedDevice& operator=(const PacedDevice&) = delete;

  void Start() override;
  void Stop() override;
  // A silent source is still a working device.
  bool Active() const override { return true; }

 private:
  void Run();
  // One period's samples; false at the end of the source.
  bool Produce();
  std::size_t FillFully(std::int16_t* out, std::size_t count);

  PacedSource& source_;
  BufferFiller& filler_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::array<std::int16_t, kCaptureBufferSamples> discard_{};
};
