#pragma once

#include <cstdint>
#include <string>

// What the capture has to tell the user. The main window implements it; the
// calls come on the user-interface thread.
class CaptureObserver {
 public:
  virtual ~CaptureObserver() = default;
  // The modal error box, with text such as "SOUNDCARD: Invalid device".
  virtual void ErrorBox(const std::string& text) = 0;
  // Samples lost so far in this run because the device found no free buffer.
  virtual void SamplesLost(std::uint64_t total) = 0;
  // The input came to its end (a recording played out) and every sample it
  // gave has been delivered; the capture stays open and silent. Once an open.
  virtual void InputEnded() {}
};
