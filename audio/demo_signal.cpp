#include "audio/demo_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kCarrierAmplitude = 400;
constexpr double kNoiseDeviation = 500;
// Two slow swings of different periods, so the wander does not look
// periodic over a dopplergram.
constexpr double kWanderDepth[2] = {0.25, 0.12};
constexpr double kWanderPeriodSeconds[2] = {157, 41};

double Wrap(double cycles) {
  return cycles - std::floor(cycles);
}

}  // namespace

DemoSignal::DemoSignal(std::uint32_t seed) : random_(seed) {
  wander_phase_[0] = Uniform();
  wander_phase_[1] = Uniform();
  ScheduleEcho();
}

double DemoSignal::CarrierFrequency(std::uint64_t sample) const {
  const double t = static_cast<double>(sample) / kRate;
  double f = kCarrierFreq;
  for (int i = 0; i < 2; ++i)
    f += kWanderDepth[i] * std::sin(kTwoPi * (t / kWanderPeriodSeconds[i] + wander_phase_[i]));
  return f;
}

std::size_t DemoSignal::Fill(std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, ++sample_) {
    if (sample_ >= echo_start_ + echo_length_) ScheduleEcho();

    // The wander changes so slowly that one frequency per buffer would do;
    // per sample it costs two sines and keeps the phase smooth.
    carrier_cycles_ = Wrap(carrier_cycles_ + CarrierFrequency(sample_) / kRate);
    double v = kCarrierAmplitude * std::sin(kTwoPi * carrier_cycles_);
    v += kNoiseDeviation * Gaussian();

    if (sample_ >= echo_start_) {
      const double u = static_cast<double>(sample_ - echo_start_) / echo_length_;
      const double freq = kCarrierFreq + echo_sweep_ * (1 - 2 * u);
      echo_cycles_ = Wrap(echo_cycles_ + freq / kRate);
      // Quick rise, slow fall, like a reflection that comes and fades.
      const double envelope = std::min(1.0, u * 20) * std::exp(-3 * u);
      v += echo_amplitude_ * envelope * std::sin(kTwoPi * echo_cycles_);
    }

    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
  }
  return count;
}

double DemoSignal::Uniform() {
  return (static_cast<double>(random_()) + 0.5) / 4294967296.0;
}

// Box-Muller by hand: the standard distributions may differ between
// libraries, and the same seed must give the same demo everywhere.
double DemoSignal::Gaussian() {
  if (has_spare_) {
    has_spare_ = false;
    return spare_gaussian_;
  }
  const double radius = std::sqrt(-2 * std::log(Uniform()));
  const double angle = kTwoPi * Uniform();
  spare_gaussian_ = radius * std::sin(angle);
  has_spare_ = true;
  return radius * std::cos(angle);
}

void DemoSignal::ScheduleEcho() {
  echo_start_ = sample_ + static_cast<std::uint64_t>((20 + 20 * Uniform()) * kRate);
  echo_length_ = static_cast<std::uint64_t>((1 + Uniform()) * kRate);
  echo_amplitude_ = 800 + 1200 * Uniform();
  echo_sweep_ = (10 + 40 * Uniform()) * (Uniform() < 0.5 ? -1 : 1);
  echo_cycles_ = 0;
}
