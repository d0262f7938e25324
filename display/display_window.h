#pragma once

#include <string>
#include <string_view>

#include "display/clock.h"
#include "picture/indexed_bitmap.h"

// The texts the views and the tick write into the main window.
enum class DisplayControl {
  Caption,          // the window caption, stamped by every tick
  PeakLevel,        // peak level, "... dB"
  PeakFrequency,    // peak frequency, "... Hz"
  CursorLevel,      // level under the pointer, "... dB"
  CursorFrequency,  // frequency under the pointer, "... Hz"
};

// What the views and the display tick need of the main window. The window
// implements it; tests and the headless renderer use stand-ins.
class DisplayWindow {
 public:
  virtual ~DisplayWindow() = default;
  virtual void DisplayText(DisplayControl control, std::string_view text) = 0;
  // False for a window without those labels: the views and the tick skip
  // making the texts nobody would see.
  virtual bool ShowsTexts() const { return true; }
  // The two cursor read-outs together: greyed when disabled, keeping their texts.
  virtual void SetReadoutsEnabled(bool enabled) = 0;
  // The level gauge: value 0..32767 (the gauge shows larger values at its end), back colour.
  virtual void SetGauge(int value, Rgb back_colour) = 0;
  // The "Freeze" check box.
  virtual bool Frozen() const = 0;
  // The current text of the centre-frequency box, as typed.
  virtual std::string CentreFrequencyText() const = 0;
  // The system's default warning sound.
  virtual void Beep() = 0;
  // A picture was drawn on and should be shown again.
  virtual void PicturesChanged(bool spectrum, bool dopplergram) = 0;
  // A column was drawn: the picture changed from x = left to right, after
  // shifting one pixel to the left if scrolled. A window can move what it
  // shows instead of painting it all again.
  virtual void DopplergramColumnDrawn(int /*left*/, int /*right*/, bool /*scrolled*/) {
    PicturesChanged(false, true);
  }
  // A dopplergram column has just been drawn, stamped with this time (the
  // moment the peak log records for it).
  virtual void DopplerColumnDrawn(const LocalTime& /*time*/) {}
  // The first tick of a new second, after its spectrum and column: a status
  // line may show what they measure, at a pace that costs next to nothing.
  virtual void StatusDue() {}
};
