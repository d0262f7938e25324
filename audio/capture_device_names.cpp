#include "audio/capture_device_names.h"

#include "audio/capture_backend.h"
#include "audio/soundcard.h"

std::vector<std::string> CaptureDeviceNames() {
  return CurrentWaveInBackend().DeviceNames();
}

void PrintCaptureDevices(std::ostream& out) {
  const std::vector<std::string> names = CaptureDeviceNames();
  for (std::size_t number = 0; number < names.size(); ++number)
    out << number << ": " << names[number] << '\n';
}
