/*
 * Opens the demo signal as a device that plays in real time.
 */
#include "audio/demo_backend.h"

#include <memory>

#include "audio/paced_device.h"

CaptureOpenResult DemoBackend::Open(std::int32_t device, const PcmWaveFormat& format,
                                    BufferFiller& filler) {
  if (device != 0) return {nullptr, kInvalidDeviceText};
  if (format.channels != 1) return {nullptr, "The demonstration signal has one channel"};
  // The device reads signal_ itself, so the backend must outlive it.
  return {std::make_unique<PacedDevice>(signal_, filler), {}};
}
