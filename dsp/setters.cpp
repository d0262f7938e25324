/*
 * Turns control values into the fields of settings_ and reports each change as display text when a
 * text sink is attached. Changing the scan width also resets the interval, and may raise the
 * centre frequency, so a chosen interval has to be set after it.
 */
#include "dsp/setters.h"

#include <string>

#include "dsp/filter_tables.h"
#include "dsp/number_text.h"
#include "dsp/receiver.h"

void Receiver::Publish(SetterControl control, const std::string& text) {
  if (text_sink_ != nullptr) text_sink_->SetterText(control, text);
}

void Receiver::SetCentreFreq(Extended frequency) {
  settings_.CentreFreq = frequency;
  Publish(SetterControl::CentreFrequency, FormatFixed(settings_.CentreFreq, 2, separator_));
}

void Receiver::SetGain(Extended gain) {
  settings_.Gain = gain;
  Publish(SetterControl::Gain,
          "Display Gain " + FormatGeneral(settings_.Gain * 10, separator_) + " dB");
}

void Receiver::SetInterval(std::uint32_t ticks) {
  settings_.Interval = ticks;
  // Ticks counted towards the old interval don't carry over into the new one.
  tick_count_ = 0;
  const Extended seconds = Extended(settings_.Interval) * 0.032L;
  const std::string text = seconds >= 60 ? FormatFixed(seconds / 60, 2, separator_) + " mins"
                                         : FormatFixed(seconds, 3, separator_) + " secs";
  Publish(SetterControl::Interval, "Sample Interval " + text);
}

void Receiver::SetPause(bool paused) {
  Publish(SetterControl::Pause, paused ? "PAUSED" : "Pause");
  settings_.Paused = paused;
}

void Receiver::SetScanWidth(std::uint8_t mode) {
  ReceiverSettings& s = settings_;
  s.ScanMode = mode;
  s.FilterTaps = FilterTables[mode % 6];
  s.WideMode = mode <= 5;
  const std::uint32_t b = 1u << (mode % 6);
  // Modes 6 to 11 reuse the taps of 0 to 5 at a fortieth of the output rate, so they wait 40 times
  // the ticks: mode 7 gives b = 2, 80 ticks (2.56 s) and 50 Hz.
  SetInterval(s.WideMode ? b : 40 * b);
  s.DecimationFactor = std::uint8_t(2 * b);
  s.FilterLength = std::uint16_t(16 * s.DecimationFactor - 1);
  s.OutputRate = s.WideMode ? 4000.0L / b : 100.0L / b;
  Publish(SetterControl::ScanWidth,
          "Scan Width " + FormatGeneral(s.OutputRate * 0.8L, separator_) + " Hz");
  chain_.DecimationCount = 0;
  chain_.FilterIndex = 0;
  chain_.SamplesFed = 0;
  // Keeps the band's lower edge from falling below 0 Hz: at an output rate of 4000, a centre of
  // 1000 becomes 1600.
  if (s.CentreFreq - 0.4L * s.OutputRate < 0) SetCentreFreq(0.4L * s.OutputRate);
}

void Receiver::SetStartControls() {
  // Before the first setter: the scan width's interval rule reads it.
  settings_.WideMode = true;
  SetCentreFreq(1600);
  SetGain(0);
  SetScanWidth(0);
  SetInterval(1);
  SetPause(false);
}
