/*
 * Allocates and frees the memory behind the buffers in WaveHeaders.
 */
#include "audio/capture_buffer.h"

#include "audio/soundcard.h"

std::array<CaptureBuffer, kCaptureBufferCount> WaveHeaders;

void AllocateCaptureBuffers() {
  for (CaptureBuffer& header : WaveHeaders) {
    // Keeps memory from an earlier call.
    if (header.data) continue;
    // As 16-bit words, so that the devices may write samples into them.
    header.data = reinterpret_cast<char*>(new std::int16_t[kCaptureBufferSamples]);
    header.capacityBytes = kCaptureBufferBytes;
    header.flags = 0;
  }
}

void FreeCaptureBuffers() {
  // Comes first, since a running device could write into freed memory.
  CloseSoundcard();
  DiscardCaptureBuffers();
  for (CaptureBuffer& header : WaveHeaders) {
    delete[] reinterpret_cast<std::int16_t*>(header.data);
    // Null data lets AllocateCaptureBuffers start afresh.
    header = CaptureBuffer{};
  }
}
