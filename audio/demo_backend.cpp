#include "audio/demo_backend.h"

#include <memory>

#include "audio/paced_device.h"

CaptureOpenResult DemoBackend::Open(std::int32_t device, const PcmWaveFormat&,
                                    BufferFiller& filler) {
  if (device != 0) return {nullptr, kInvalidDeviceText};
  return {std::make_unique<PacedDevice>(signal_, filler), {}};
}
