#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/capture_backend.h"

class StandInBackend;

// A device the test drives by hand: the test thread plays the audio thread
// and writes samples through filler.
class StandInDevice final : public CaptureDevice {
 public:
  StandInDevice(StandInBackend& backend, BufferFiller& filler) : backend(backend), filler(filler) {}
  ~StandInDevice() override;
  void Start() override { started = true; }
  void Stop() override { stopped = true; }
  bool Active() const override { return active; }

  StandInBackend& backend;
  BufferFiller& filler;
  bool started = false;
  bool stopped = false;
  bool active = true;
};

class StandInBackend final : public CaptureBackend {
 public:
  std::vector<std::string> DeviceNames() override { return names; }
  CaptureOpenResult Open(std::int32_t device, const PcmWaveFormat& format,
                         BufferFiller& filler) override {
    ++opens;
    opened_format = format;
    if (device >= static_cast<std::int32_t>(names.size())) return {nullptr, kInvalidDeviceText};
    if (!refusal.empty()) return {nullptr, refusal};
    auto made = std::make_unique<StandInDevice>(*this, filler);
    this->device = made.get();
    return {std::move(made), {}};
  }

  std::vector<std::string> names = {"Stand-in line input"};
  std::string refusal;  // when set, every listed device refuses with it
  int opens = 0;
  PcmWaveFormat opened_format;
  StandInDevice* device = nullptr;  // the open one
};

inline StandInDevice::~StandInDevice() {
  backend.device = nullptr;
}
