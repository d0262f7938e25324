#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/buffer_filler.h"
#include "audio/wave_format.h"

// One open input. It fills buffers through the BufferFiller it was opened
// with, from its own thread.
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  virtual void Start() = 0;
  // Returns once the device's thread will touch no buffer any more.
  virtual void Stop() = 0;
  // False once the device has stopped on its own (a card unplugged).
  virtual bool Active() const = 0;
};

struct CaptureOpenResult {
  std::unique_ptr<CaptureDevice> device;  // null when the open was refused
  std::string error;                      // why, in the platform's words
  // How it records, for a station's start line: "at 48000 Hz, converted to
  // 8000 Hz by libsoxr"; empty where there is nothing to tell.
  std::string description = {};
};

// A kind of input: the sound cards, a recording played back, the demo signal,
// the tests' stand-in. Device numbers are positions in DeviceNames().
class CaptureBackend {
 public:
  virtual ~CaptureBackend() = default;
  virtual std::vector<std::string> DeviceNames() = 0;
  // device is not negative; the format is the one of every open.
  virtual CaptureOpenResult Open(std::int32_t device, const PcmWaveFormat& format,
                                 BufferFiller& filler) = 0;
  // While set, an open keeps the platform libraries' own messages off
  // standard error: a lost card retried for hours would fill a journal.
  virtual void SetQuiet(bool) {}
};

// The text every backend gives for a device number it does not have.
inline constexpr const char* kInvalidDeviceText = "Invalid device";

// The text for a device that stopped on its own.
inline constexpr const char* kDeviceStoppedText =
    "The input device has stopped recording (was it unplugged?). Choose a device in Setup.";

// The same where there is no Setup to turn to (a headless station).
inline constexpr const char* kDeviceStoppedHeadlessText =
    "The input device has stopped recording: check that the card is still plugged in and "
    "powered (dmesg shows a USB card leaving), that no other program has taken it, and "
    "that --device names it";
