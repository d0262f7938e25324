/*
 * Builds a recording in doubles and turns it into 16-bit samples at the very end, so that sums may
 * pass the 16-bit range on the way. Noise comes first, then the steps scale it, then echoes,
 * carriers and clicks are added. Because the steps run before the tones, they raise the noise
 * alone, and a tone's SNR refers to the plan's noise_rms, not to the raised floor.
 */
#include "tests/analysis/test_recording.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Gaussian numbers by Box and Muller from the standard engine, so that the
// samples do not depend on a library's distributions.
class Gaussian {
 public:
  explicit Gaussian(std::uint32_t seed) : engine_(seed) {}
  double Next() {
    // Each pair of uniform draws yields two Gaussian numbers; the second waits here for the next
    // call.
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    // The engine gives 0 to 2^32 - 1, so u1 lies strictly between 0 and 1 and the logarithm stays
    // finite.
    const double u1 = (double(engine_()) + 1) / 4294967297.0;
    const double u2 = double(engine_()) / 4294967296.0;
    const double r = std::sqrt(-2 * std::log(u1));
    spare_ = r * std::sin(kTwoPi * u2);
    has_spare_ = true;
    return r * std::cos(kTwoPi * u2);
  }

 private:
  std::mt19937 engine_;
  double spare_ = 0;
  bool has_spare_ = false;
};

// The amplitude of a tone of this SNR: its power A^2 / 2 over the power of
// white noise of this rms in kSnrBandHz of the 4000 Hz it spans.
double ToneAmplitude(double snr_db, double noise_rms) {
  // For rms 300 this is 90000 * 100 / 4000 = 2250; at 20 dB the amplitude is sqrt(2 * 2250 * 100),
  // about 671.
  const double band_noise = noise_rms * noise_rms * kSnrBandHz / (kRecordingRate / 2);
  return std::sqrt(2 * band_noise * std::pow(10, snr_db / 10));
}

// Raised-cosine ramps of ramp_s at both ends of [0, length_s).
double Envelope(double t, double length_s, double ramp_s) {
  if (t < 0 || t >= length_s) return 0;
  const double edge = std::min(t, length_s - t);
  // With ramp_s 0 this returns first, so the division below never sees a zero.
  if (edge >= ramp_s) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * edge / ramp_s);
}

void AddTone(std::vector<double>& out, double start_s, double length_s, double frequency_hz,
             double slide_hz_per_s, double amplitude, double ramp_s) {
  const auto first = std::max<long>(0, std::lround(start_s * kRecordingRate));
  const auto last =
      std::min<long>(long(out.size()), std::lround((start_s + length_s) * kRecordingRate));
  double phase = 0;
  for (long k = first; k < last; ++k) {
    const double t = double(k - first) / kRecordingRate;
    out[k] += amplitude * Envelope(t, length_s, ramp_s) * std::sin(phase);
    // Summing the phase step by step keeps a sliding tone continuous; fmod keeps the sum small and
    // precise.
    phase =
        std::fmod(phase + kTwoPi * (frequency_hz + slide_hz_per_s * t) / kRecordingRate, kTwoPi);
  }
}

}  // namespace

std::vector<std::int16_t> MakeRecording(const RecordingPlan& plan) {
  const long count = std::lround(plan.seconds * kRecordingRate);
  std::vector<double> signal(std::size_t(count), 0.0);
  Gaussian noise(plan.seed);
  for (long k = 0; k < count; ++k) signal[k] = plan.noise_rms * noise.Next();
  for (const StepPlan& step : plan.steps) {
    const double gain = std::pow(10, step.rise_db / 20);
    // Steps add up in dB: two of 10 dB leave the end 20 dB higher.
    for (long k = std::max(0L, std::lround(step.at_s * kRecordingRate)); k < count; ++k)
      signal[k] *= gain;
  }
  for (const EchoPlan& echo : plan.echoes) {
    // Ramps of 5 ms: the echo's length is what it says, without a click.
    AddTone(signal, echo.start_s, echo.duration_s, echo.frequency_hz, echo.slide_hz_per_s,
            ToneAmplitude(echo.snr_db, plan.noise_rms), 0.005);
  }
  for (const CarrierPlan& carrier : plan.carriers) {
    AddTone(signal, carrier.start_s, carrier.duration_s, carrier.frequency_hz,
            carrier.drift_hz_per_s, ToneAmplitude(carrier.snr_db, plan.noise_rms), carrier.ramp_s);
  }
  // A second generator, so that adding clicks leaves the background noise unchanged.
  Gaussian burst(plan.seed ^ 0x5eedu);
  for (const ClickPlan& click : plan.clicks) {
    const long first = std::lround(click.at_s * kRecordingRate);
    const long length = std::lround(click.length_s * kRecordingRate);
    const double peak = plan.noise_rms * std::pow(10, click.peak_db / 20);
    // A length of 0 skips the loop and its division. The decay ends near exp(-4), about 0.018 of
    // the peak.
    for (long k = 0; k < length && first + k < count; ++k) {
      signal[first + k] += peak * std::exp(-4.0 * k / length) * burst.Next();
    }
  }
  std::vector<std::int16_t> samples(signal.size());
  std::transform(signal.begin(), signal.end(), samples.begin(), [](double v) {
    return std::int16_t(std::clamp(std::lround(v), -32768L, 32767L));
  });
  return samples;
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  SF_INFO info{};
  info.samplerate = kRecordingRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const sf_count_t written = sf_write_short(file, samples.data(), sf_count_t(samples.size()));
  // sf_close stands first so that the file is closed even after a short write.
  return sf_close(file) == 0 && written == sf_count_t(samples.size());
}
