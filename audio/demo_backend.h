#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/demo_signal.h"
#include "audio/wave_in_backend.h"

// The --demo input: one device, "Demo signal", that plays DemoSignal in real
// time. The signal runs on across a close and reopen.
class DemoBackend final : public WaveInBackend {
 public:
  explicit DemoBackend(std::uint32_t seed) : signal_(seed) {}

  std::vector<std::string> DeviceNames() override { return {"Demo signal"}; }
  WaveInOpenResult Open(std::int32_t device, const PcmWaveFormat& format,
                        BufferFiller& filler) override;

 private:
  DemoSignal signal_;
};
