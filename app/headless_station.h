#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "display/silence_watch.h"
#include "dsp/extended.h"

class Clock;

// What a station on the sound card says as it starts: the device opened by
// name and number, the rate it records at and the conversion to the
// nominal rate, and the calibrated rate the times follow.
std::string CaptureStartLine(const std::string& name, std::int32_t device,
                             const std::string& description, Extended calibrated_rate);

// The card Setup kept by name, found where the list has it now: its number,
// or nothing, with note saying that VENNOS.INI's number is used instead.
std::optional<std::int32_t> KeptDevice(const std::vector<std::string>& names,
                                       const std::string& kept_name, std::string& note);

// Says on err, once, when the input has been silent for the watch's limit,
// and once when it is no longer.
class SilenceReports {
 public:
  SilenceReports(std::ostream& err, const Clock& clock, std::chrono::seconds limit)
      : err_(err), clock_(clock), watch_(limit) {}
  // One column, covering seconds of input.
  void Column(bool silent, Extended seconds);
  bool Silent() const { return watch_.Silent(); }

 private:
  std::ostream& err_;
  const Clock& clock_;
  SilenceWatch watch_;
};
