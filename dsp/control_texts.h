#pragma once

#include <string_view>

// The controls of the main window whose texts the setters write.
enum class SetterControl {
  CfreqEdit,  // centre frequency, fixed with 2 decimals
  Label1,     // "Sample Interval ..."
  Label3,     // "Scan Width ... Hz"
  Label4,     // "Display Gain ... dB"
  PauseBtn,   // "Pause" / "PAUSED"
};

// Where a receiver's setters publish their texts. The window implements it;
// tests record it; a receiver without one publishes nothing.
class SetterTextSink {
 public:
  virtual ~SetterTextSink() = default;
  virtual void SetterText(SetterControl control, std::string_view text) = 0;
};
