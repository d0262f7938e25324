#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/capture_backend.h"

// The sound cards, through PortAudio: every input device of the platform's
// default host API, in PortAudio's order, under its full name. A device that
// will not record at the nominal rate is opened at the first rate it takes
// and converted.
class PortAudioBackend final : public CaptureBackend {
 public:
  // The rates tried, in order, before the device's own default rate.
  static std::vector<double> DefaultRates();

  explicit PortAudioBackend(std::vector<double> rates = DefaultRates());
  ~PortAudioBackend() override;
  PortAudioBackend(const PortAudioBackend&) = delete;
  PortAudioBackend& operator=(const PortAudioBackend&) = delete;

  std::vector<std::string> DeviceNames() override;
  CaptureOpenResult Open(std::int32_t device, const PcmWaveFormat& format,
                         BufferFiller& filler) override;
  void SetQuiet(bool quiet) override { quiet_ = quiet; }

 private:
  int init_error_;
  bool quiet_ = false;
  std::vector<double> rates_;
  std::vector<int> pa_devices_;  // PortAudio's index for each device number
  std::vector<std::string> names_;
};
