#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "dsp/extended.h"
#include "dsp/receiver.h"
#include "dsp/sample_sink.h"

// How the reference's measurement corrects the other frequencies.
enum class ReferenceCorrection {
  // true / measured, times each frequency: a sound card's clock error scales
  // every audio frequency alike.
  Ratio,
  // true - measured, added to each frequency: an error the reference shares
  // with the unknown through the receiver's local oscillator.
  Offset,
};

struct ReferenceSettings {
  Extended frequency_hz = 0;  // the reference's known frequency
  bool second_channel = false;
  // Its own scan width; none follows the main receiver's.
  std::optional<std::uint8_t> mode;
  ReferenceCorrection correction = ReferenceCorrection::Ratio;
};

// The reference held when its strongest bin stands this far above every bin
// outside its own main lobe (another carrier, a spur) and above the noise
// floor, in log-power units of 10 dB, and is not at an edge of the band
// (where the true carrier may lie beyond it).
inline constexpr Extended kReferenceMarginOverOthers = 1.0L;  // 10 dB
inline constexpr Extended kReferenceMarginOverFloor = 2.0L;   // 20 dB
// ... and its level is within this of the column before: a carrier that
// starts or stops inside a spectrum's span widens its peak, which would pull
// the refined frequency aside.
inline constexpr Extended kReferenceSteadiness = 0.1L;  // 1 dB

// What one spectrum of the reference receiver says.
struct ReferenceReading {
  Extended peak_hz = 0;  // its refined peak
  Extended level = 0;    // its strongest bin's log power
  bool held = false;     // the peak is the reference, clear of noise and other carriers
  // true / measured or true - measured, once held.
  Extended correction = 0;
};

// Measures the reference receiver's last spectrum (computed from
// transform_length history entries); the steadiness is for the caller, who
// knows the column before.
ReferenceReading ReadReferenceSpectrum(const Receiver& reference, int transform_length,
                                       const ReferenceSettings& settings);

// A measured frequency corrected by a held reading.
inline Extended CorrectedFrequency(Extended measured_hz, const ReferenceReading& reading,
                                   ReferenceCorrection correction) {
  return correction == ReferenceCorrection::Ratio ? measured_hz * reading.correction
                                                  : measured_hz + reading.correction;
}

// Every input reaches the receivers at this nominal rate, whatever the card's
// real one.
inline constexpr Extended kNominalInputRate = 8000;

// The sound card's real rate, as the calibrated sample rate that makes the
// reference read true: the reference receiver was centred at centre_hz with
// the calibrated rate rate_hz when it read its carrier at reading.peak_hz.
// None unless the reading held and the correction is a ratio.
std::optional<Extended> MeasuredSampleRate(const ReferenceSettings& settings,
                                           const ReferenceReading& reading, Extended centre_hz,
                                           Extended rate_hz);

// A second receiver on a carrier of known frequency, beside a main receiver on
// the same input: the samples go to the reference first and then to the main
// receiver, so that whenever the main receiver's tick runs, the reference
// has had exactly the same samples. It keeps its own centre on the reference
// and takes the rest of its settings (rate, gain, interval, and the scan width
// unless it has its own) from the main receiver as they change.
class ReferenceReceiver final : public SampleSink {
 public:
  ReferenceReceiver(Receiver& main, const ReferenceSettings& settings);
  ReferenceReceiver(const ReferenceReceiver&) = delete;
  ReferenceReceiver& operator=(const ReferenceReceiver&) = delete;

  // Mono blocks go to both receivers; with the second channel, the block is
  // frames of two interleaved samples, the first to the main receiver.
  void ProcessSamples(std::span<const std::int16_t> samples) override;
  // One sample of each, the reference's first.
  void ProcessPair(std::int16_t main_sample, std::int16_t reference_sample) {
    reference_.ProcessSample(reference_sample);
    main_.ProcessSample(main_sample);
  }
  // Blocks of the same length, one for each: in runs that end where the main
  // receiver's ticks fall, the reference's run first.
  void ProcessBlocks(std::span<const std::int16_t> main_samples,
                     std::span<const std::int16_t> reference_samples);

  // Brings the reference's settings in step with the main receiver's.
  void Follow();
  // After a column of the main receiver: the reference's spectrum of the same
  // moment, transform_length entries long, measured; held only if also steady
  // since the last column read.
  ReferenceReading Read(int transform_length);

  const ReferenceSettings& Settings() const { return settings_; }
  Receiver& Radio() { return reference_; }
  const Receiver& Radio() const { return reference_; }

 private:
  Receiver& main_;
  Receiver reference_;
  ReferenceSettings settings_;
  std::optional<Extended> last_level_;
  // A block of frames taken apart, a piece at a time.
  std::array<std::int16_t, 1024> first_channel_{};
  std::array<std::int16_t, 1024> second_channel_{};
  // A frame's first half left over from a block that ended inside it.
  std::optional<std::int16_t> half_frame_;
};
