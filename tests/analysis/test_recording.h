#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Recordings made up for the meteor counter's tests: 8000 Hz, 16-bit, mono,
// the same samples for the same plan and seed.
inline constexpr int kRecordingRate = 8000;

// An echo's SNR is its power over the noise power in this band: the noise is
// white, so in the 15.6 Hz bins of the widest scan an echo stands about 6 dB
// higher over the mean noise of a bin, and higher still in narrower ones.
inline constexpr double kSnrBandHz = 100;

struct EchoPlan {
  double start_s = 0;
  double duration_s = 0.5;
  double snr_db = 20;
  double frequency_hz = 1000;
  double slide_hz_per_s = 0;  // Doppler slide, from the start
};

// A burst of broadband noise, decaying: lightning, a switch.
struct ClickPlan {
  double at_s = 0;
  double length_s = 0.01;
  double peak_db = 30;  // its first samples' level over the noise
};

// A carrier drifting slowly, fading in and out over ramp_s: an aircraft.
struct CarrierPlan {
  double start_s = 0;
  double duration_s = 180;
  double frequency_hz = 1000;
  double drift_hz_per_s = 0.5;
  double snr_db = 15;
  double ramp_s = 5;
};

// The noise floor rises by rise_db at at_s and stays there.
struct StepPlan {
  double at_s = 0;
  double rise_db = 10;
};

struct RecordingPlan {
  double seconds = 60;
  double noise_rms = 300;  // of 32767: room for the clicks
  std::uint32_t seed = 1;
  std::vector<EchoPlan> echoes;
  std::vector<ClickPlan> clicks;
  std::vector<CarrierPlan> carriers;
  std::vector<StepPlan> steps;
};

std::vector<std::int16_t> MakeRecording(const RecordingPlan& plan);

// A 16-bit WAV of the samples; false if it could not be written.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples);
