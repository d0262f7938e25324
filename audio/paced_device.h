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
  // Up to count samples (whole frames of a source of two channels); fewer,
  // and then 0, only at the end.
  virtual std::size_t Fill(std::int16_t* out, std::size_t count) = 0;
  // Why the source ended early; empty at a normal end.
  virtual std::string Error() const { return {}; }
};

// Plays a source in real time as a sound card would: 64 ms of frames every
// 64 ms (a buffer of one channel) on a thread of its own, against deadlines counted from the start
// so that it keeps time over hours. When no buffer is free the samples are lost. At the end of the
// source it falls silent and stays open, and tells the capture it has ended; a source that fails
// stops the capture with its error.
class PacedDevice final : public CaptureDevice {
 public:
  static constexpr std::chrono::milliseconds kPeriod{64};

  // A source of two channels gives interleaved frames: twice the samples
  // each period.
  PacedDevice(PacedSource& source, BufferFiller& filler, unsigned channels = 1)
      : source_(source), filler_(filler), channels_(channels) {}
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
  unsigned channels_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::array<std::int16_t, kCaptureBufferSamples> discard_{};
};
