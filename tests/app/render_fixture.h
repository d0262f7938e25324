#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/audio/recording_test_files.h"

// One sine of a generated recording: its frequency in Hz, its amplitude in
// sample counts and its phase at the first sample.
struct Sine {
  double frequency;
  double amplitude;
  double phase = 0;
};

// The sum of the sines as 16-bit samples at 8000 Hz.
inline std::vector<short> Sines(std::span<const Sine> sines, double seconds) {
  std::vector<short> samples(static_cast<std::size_t>(seconds * 8000));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double value = 0;
    for (const Sine& s : sines) {
      value +=
          s.amplitude * std::sin(2 * std::numbers::pi * s.frequency * double(i) / 8000 + s.phase);
    }
    samples[i] = static_cast<short>(std::lround(value));
  }
  return samples;
}

// A folder for a test's recordings and outputs, and the program rendering
// them as a script runs it: in the C locale and in UTC unless the test says
// otherwise.
class RenderFixture : public testing::Test {
 protected:
  std::string Recording(const std::string& name, const std::vector<short>& samples) {
    const std::string path = folder_.File(name);
    WriteRecording<short>(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, samples);
    return path;
  }

  // vennoscope --render INPUT --out PREFIX OPTIONS..., PREFIX in the folder.
  ProgramRun Render(const std::string& input, const std::string& prefix,
                    const std::vector<std::string>& options,
                    const std::vector<std::string>& environment = {}) {
    std::vector<std::string> args = {VENNO_PROGRAM, "--render", input, "--out", Output(prefix)};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<std::string> settings = {"LC_ALL=C", "TZ=UTC", "ASAN_OPTIONS=detect_leaks=0"};
    settings.insert(settings.end(), environment.begin(), environment.end());
    return RunProgram(args, settings);
  }

  std::string Output(const std::string& name) const { return folder_.File(name); }

  RecordingTempDir folder_;
};
