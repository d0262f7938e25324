#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "audio/paced_device.h"

// What the demo input plays: a weak carrier 3 Hz above the default centre
// frequency whose frequency wanders by a fraction of a hertz, in noise, and
// every 20 to 40 seconds an echo of one to two seconds that sweeps through
// the carrier by tens of hertz. The same seed gives the same samples.
class DemoSignal final : public PacedSource {
 public:
  static constexpr double kRate = 8000;
  static constexpr double kCarrierFreq = 1603;

  explicit DemoSignal(std::uint32_t seed);

  std::size_t Fill(std::int16_t* out, std::size_t count) override;

  // The carrier's frequency at a sample number, for tests and the curious.
  double CarrierFrequency(std::uint64_t sample) const;

 private:
  double Uniform();  // in (0, 1)
  double Gaussian();
  void ScheduleEcho();

  std::mt19937 random_;
  double wander_phase_[2] = {};
  std::uint64_t sample_ = 0;
  double carrier_cycles_ = 0;
  double spare_gaussian_ = 0;
  bool has_spare_ = false;

  std::uint64_t echo_start_ = 0;
  std::uint64_t echo_length_ = 0;
  double echo_amplitude_ = 0;
  double echo_sweep_ = 0;  // Hz at the start; the end is the opposite
  double echo_cycles_ = 0;
};
