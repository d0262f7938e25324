#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "display/clock.h"
#include "display/display_window.h"
#include "display/locale_texts.h"
#include "dsp/control_texts.h"
#include "dsp/number_text.h"
#include "dsp/receiver.h"
#include "picture/picture_font.h"
#include "picture/qt_picture_font.h"
#include "tests/dsp/receiver_test_access.h"
#include "tests/dsp/recording_setter_sink.h"

// Remembers what the views tell the main window.
class RecordingWindow : public DisplayWindow {
 public:
  // Keeps the last text of each control, as a copy, since a string_view may not outlive the call.
  // To see whether a control is written again, clear texts first.
  void DisplayText(DisplayControl control, std::string_view text) override {
    texts[control] = std::string(text);
  }
  void SetReadoutsEnabled(bool enabled) override { readouts_enabled = enabled; }
  void SetGauge(int value, Rgb back_colour) override {
    gauge = value;
    gauge_colour = back_colour;
  }
  bool ShowsTexts() const override { return shows_texts; }
  bool Frozen() const override { return freeze; }
  std::string CentreFrequencyText() const override { return centre_frequency_text; }
  void Beep() override { ++beeps; }
  void PicturesChanged(bool spectrum, bool dopplergram) override {
    // A bool adds 0 or 1, so these count the calls that reported a change to that picture, not all
    // calls.
    spectrum_changes += spectrum;
    dopplergram_changes += dopplergram;
  }
  // What the peak log would get a row for.
  void DopplerColumnDrawn(const LocalTime& time) override { columns_drawn.push_back(time); }

  // Empty both for a control never written and for one given an empty text; look in texts to tell
  // them apart.
  std::string Text(DisplayControl control) const {
    const auto found = texts.find(control);
    return found == texts.end() ? std::string() : found->second;
  }

  std::map<DisplayControl, std::string> texts;
  bool readouts_enabled = false;
  int gauge = 0;
  Rgb gauge_colour = 0;
  bool shows_texts = true;
  bool freeze = false;
  std::string centre_frequency_text = "1600.00";
  int beeps = 0;
  int spectrum_changes = 0;
  int dopplergram_changes = 0;
  std::vector<LocalTime> columns_drawn;
};

// A time on 17 December 2026, the day the expected captions and file names are written for. Tests
// that cross midnight change the day field themselves.
inline LocalTime At(int hour, int minute, int second = 0, int millisecond = 0) {
  LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 17;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.millisecond = millisecond;
  return t;
}

class FixedClock : public Clock {
 public:
  LocalTime Now() const override { return now; }
  // Stands still until the test assigns it, so several ticks can share one instant.
  LocalTime now = At(7, 0);
};

// Day/month/year and a 24-hour clock with seconds: "17/12/2026", "07:00:00";
// the decimal separator the test chooses, a point at first.
class FixedLocale : public LocaleTexts {
 public:
  std::string ShortDate(const LocalTime& t) const override {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", t.day, t.month, t.year);
    return text;
  }
  std::string LongTime(const LocalTime& t) const override {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
  }
  std::string DecimalSeparator() const override { return separator; }

  std::string separator = ".";
};

// A fresh folder for the files of the running test; the caller removes it.
inline std::filesystem::path UniqueTestFolder(const std::string& prefix) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      (prefix + "_" + test->name() + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// A receiver as start-up leaves it (1600 Hz centre, 4000 Hz output rate, gain
// 0, a column every tick) with every display level silent, the real picture
// font installed and the setters' texts recorded.
class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ReceiverSettings& settings = Settings();
    settings.CentreFreq = 1600;
    settings.OutputRate = 4000;
    settings.Gain = 0;
    settings.Interval = 1;
    SetAllLevels(-999);
    // Read before the next line replaces it, or TearDown would have nothing to put back.
    previous_font_ = CurrentPictureFont();
    SetPictureFont(&font_);
    rx_.SetSetterTextSink(&setters_);
  }
  // font_ goes away with the fixture, so the shared pointer must not be left on it.
  void TearDown() override { SetPictureFont(previous_font_); }

  // Gives the settings themselves, so a test can assign a field without going through the
  // receiver's setters.
  ReceiverSettings& Settings() { return ReceiverTestAccess::Settings(rx_); }
  void SetAllLevels(Extended level) { ReceiverTestAccess::Spectrum(rx_).Levels.FillLevels(level); }
  void SetLevel(int display_index, Extended level) {
    ReceiverTestAccess::Spectrum(rx_).Levels.SetLevel(display_index, level);
  }

  Receiver rx_;
  RecordingWindow window_;
  FixedClock clock_;
  FixedLocale locale_;
  RecordingSetterSink setters_;
  QtPictureFont font_;

 private:
  const PictureFont* previous_font_ = nullptr;
};

// Lets gtest show a readable time when a comparison fails. The offset is included because two
// times may differ in nothing else: 07:05 at one hour ahead prints as "2026-12-17
// 07:05:00.000+3600 s".
inline void PrintTo(const LocalTime& t, std::ostream* os) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d%+d s", t.year, t.month,
                t.day, t.hour, t.minute, t.second, t.millisecond, t.utc_offset_seconds);
  *os << text;
}
