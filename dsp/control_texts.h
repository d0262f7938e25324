#pragma once

#include <string_view>

// The controls of the main window whose texts the setters write.
enum class SetterControl {
  CentreFrequency,  // the entry box, fixed with 2 decimals
  Interval,         // "Sample Interval ..."
  ScanWidth,        // "Scan Width ... Hz"
  Gain,             // "Display Gain ... dB"
  Pause,            // the pause button, "Pause" / "PAUSED"
};

// Where a receiver's setters publish their texts. The window implements it;
// tests record it; a receiver without one publishes nothing.
class SetterTextSink {
 public:
  virtual ~SetterTextSink() = default;
  virtual void SetterText(SetterControl control, std::string_view text) = 0;
};
