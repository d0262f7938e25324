#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/capture_backend.h"
#include "audio/demo_signal.h"

// The --demo input: one device, "Demo signal", that plays DemoSignal in real
// time. The signal runs on across a close and reopen.
class DemoBackend final : public CaptureBackend {
 public:
  explicit DemoBackend(std::uint32_t seed) : signal_(seed) {}

  std::vector<std::string> DeviceNames() override { return {"Demo signal"}; }
  CaptureOpenResult Open(std::int32_t device, const PcmWaveFormat& format,
                         BufferFiller& filler) override;

 private:
  DemoSignal signal_;
};
