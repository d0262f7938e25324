#pragma once

#include <cstdint>

// One capture buffer and what the program and the device know about it. The
// capture that owns it gives it its 1024 bytes for its whole life.
struct CaptureBuffer {
  char* data = nullptr;
  std::uint32_t capacityBytes = 0;
  // Written by the device before it hands the buffer over; read by the
  // program after it has taken it.
  std::uint32_t bytesRecorded = 0;
  // kBufferPrepared and kBufferQueued; only the user-interface thread
  // touches them.
  std::uint32_t flags = 0;
};

// Set from the open of the capture to its close.
inline constexpr std::uint32_t kBufferPrepared = 1;
// Given to the device and not yet delivered back: the buffer must not be
// queued a second time, whichever device asks.
inline constexpr std::uint32_t kBufferQueued = 2;

inline constexpr int kCaptureBufferCount = 64;
inline constexpr std::uint32_t kCaptureBufferBytes = 1024;
inline constexpr std::uint32_t kCaptureBufferSamples = kCaptureBufferBytes / 2;
