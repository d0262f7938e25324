#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dsp/extended.h"

// What the echo detector is told, with the defaults that suit a typical
// forward-scatter station: a carrier well beyond the horizon, echoes of a
// tenth of a second to a few seconds standing out of the noise.
struct MeteorSettings {
  // The signal window, in audio hertz; none: the whole displayed band.
  std::optional<Extended> band_low_hz;
  std::optional<Extended> band_high_hz;
  // dB above the median level of the same spectrum outside the window.
  Extended threshold_db = 10;
  // Shorter is not an echo: 0.1 s is three ticks of 32 ms.
  Extended least_duration_s = 0.1L;
  // Two parts of an echo this close are one echo (fading breaks a trail).
  Extended join_gap_s = 0.5L;
  // Longer is kept as `long` (an aircraft, a fireball) and not counted.
  Extended longest_meteor_s = 60;
  // After a counted echo ends, echoes starting within this are not counted.
  Extended dead_time_s = 0;
  // A rise of the noise floor over its recent level by more than this (dB)
  // is interference, not an echo.
  Extended noise_jump_db = 3;
  // The part of an hour, in per cent, capture must cover for its count to
  // stand.
  Extended coverage_percent = 90;

  // coverage_percent as the part of an hour, 0 to 1.
  Extended ObservedPart() const { return coverage_percent / 100; }

  bool HasBand() const { return band_low_hz.has_value(); }
};

// Empty when every setting is in range, else one line naming the first that
// is not (the command line exits with status 2 on it).
std::string MeteorSettingsProblem(const MeteorSettings& settings);

// Reads "LOW:HIGH" in hertz into the settings' window. False with a one-line
// message, the settings untouched, when it is not two numbers with LOW
// below HIGH.
bool ParseMeteorBand(std::string_view text, MeteorSettings& settings, std::string& error);

// Whether SetMeteorValue knows the key.
bool IsMeteorSetting(std::string_view key);

// Sets one setting from its text: key is band (LOW:HIGH), threshold or
// noise_jump (dB), min_duration, gap, longest or dead_time (seconds), or
// coverage (per cent of an hour), also as meteor_KEY.
// Empty when it was set; else one line starting with name (the option or
// key as the user wrote it), the settings untouched: not a number, out of
// range, or at odds with the others.
std::string SetMeteorValue(MeteorSettings& settings, std::string_view key, std::string_view value,
                           std::string_view name);
