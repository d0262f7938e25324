#pragma once

#include <array>
#include <cstdint>

// One capture buffer and what the program and the device know about it.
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

extern std::array<CaptureBuffer, kCaptureBufferCount> WaveHeaders;

// Gives every header its buffer of 1024 bytes; once, at start-up. A second
// call keeps the buffers it finds.
void AllocateCaptureBuffers();

// Closes the capture if it is still open, drops the buffers still waiting to
// be delivered and frees every buffer; at shut-down.
void FreeCaptureBuffers();
