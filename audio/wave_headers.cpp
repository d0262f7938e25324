#include "audio/wave_headers.h"

#include "audio/soundcard.h"

std::array<WaveHeader, kWaveHeaderCount> WaveHeaders;

void AllocateCaptureBuffers() {
  for (WaveHeader& header : WaveHeaders) {
    if (header.lpData) continue;
    // As 16-bit words, so that the devices may write samples into them.
    header.lpData = reinterpret_cast<char*>(new std::int16_t[kCaptureBufferSamples]);
    header.dwBufferLength = kCaptureBufferBytes;
    header.dwFlags = 0;
  }
}

void FreeCaptureBuffers() {
  CloseSoundcard();
  DiscardCaptureBuffers();
  for (WaveHeader& header : WaveHeaders) {
    delete[] reinterpret_cast<std::int16_t*>(header.lpData);
    header = WaveHeader{};
  }
}
