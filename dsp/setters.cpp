#include "dsp/setters.h"

#include <string>

#include "dsp/control_texts.h"
#include "dsp/filter_tables.h"
#include "dsp/number_text.h"
#include "dsp/receiver_state.h"

namespace {

void Publish(SetterControl control, const std::string& text) {
  if (SetterTextSink* sink = CurrentSetterTextSink()) sink->SetterText(control, text);
}

}  // namespace

void SetCentreFreq(Extended frequency) {
  Rx.CentreFreq = frequency;
  Publish(SetterControl::CfreqEdit, FormatFixed(Rx.CentreFreq, 2, DecimalSeparator()));
}

void SetGain(Extended gain) {
  Rx.Gain = gain;
  Publish(SetterControl::Label4,
          "Display Gain " + FormatGeneral(Rx.Gain * 10, DecimalSeparator()) + " dB");
}

void SetInterval(std::uint32_t ticks) {
  Rx.Interval = ticks;
  Rx.TickCount = 0;
  const Extended seconds = Extended(Rx.Interval) * 0.032L;
  const std::string text = seconds >= 60
                               ? FormatFixed(seconds / 60, 2, DecimalSeparator()) + " mins"
                               : FormatFixed(seconds, 3, DecimalSeparator()) + " secs";
  Publish(SetterControl::Label1, "Sample Interval " + text);
}

void SetPause(bool paused) {
  Publish(SetterControl::PauseBtn, paused ? "PAUSED" : "Pause");
  Rx.Paused = paused;
}

void SetScanWidth(std::uint8_t mode) {
  Rx.ScanMode = mode;
  Rx.FilterTaps = FilterTables[mode % 6];
  Rx.WideMode = mode <= 5;
  const std::uint32_t b = 1u << (mode % 6);
  SetInterval(Rx.WideMode ? b : 40 * b);
  Rx.DecimationFactor = std::uint8_t(2 * b);
  Rx.FilterLength = std::uint16_t(16 * Rx.DecimationFactor - 1);
  Rx.OutputRate = Rx.WideMode ? 4000.0L / b : 100.0L / b;
  Publish(SetterControl::Label3,
          "Scan Width " + FormatGeneral(Rx.OutputRate * 0.8L, DecimalSeparator()) + " Hz");
  Rx.DecimationCount = 0;
  Rx.FilterIndex = 0;
  if (Rx.CentreFreq - 0.4L * Rx.OutputRate < 0) SetCentreFreq(0.4L * Rx.OutputRate);
}

void SetStartControls() {
  // Before the first setter: the scan width's interval rule reads it.
  Rx.WideMode = true;
  SetCentreFreq(1600);
  SetGain(0);
  SetScanWidth(0);
  SetInterval(1);
  SetPause(false);
}
