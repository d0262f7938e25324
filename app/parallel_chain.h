#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "dsp/receiver.h"
#include "dsp/reference_receiver.h"
#include "dsp/spectrum_source.h"
#include "dsp/tick_observer.h"

class RecordingReader;

// A render's signal chain on several cores. The recording is cut into
// segments of whole ticks; each segment runs on a receiver of its own, which
// starts from the exact state a run from the start would have there: the
// oscillator's phase from a sequential scan of the phase steps (cheap: no
// samples), every counter from the sample index, and the rings and history
// refilled by running over the input just before the segment. Each computes
// the spectra of its column ticks (and of its last tick, which the end of a
// render draws). The display then sees every tick in order, on the calling
// thread, with the main receiver's ComputeSpectrum handing in those spectra:
// the outputs are those of a run on one receiver, to the bit. A reference
// receiver beside it runs in each segment too, and its spectra are handed in
// the same way. In the narrow modes, with no reference, the segments run
// only the costly front of the chain, whose warm-up is a few samples, and
// hand back the pre-decimator's outputs; the main filter, the history and the
// spectra, a small part of the work there, run on the calling thread in order.
class ParallelChain final : public SpectrumSource {
 public:
  // receiver carries the render's settings, which stay fixed for the run;
  // reference, when not null, runs beside it. segment_ticks 0 chooses the
  // length from the scan width and interval.
  // every_tick: the segments compute the spectrum of every tick, not only
  // of the columns', for a display that reads each (the echo detector).
  ParallelChain(Receiver& receiver, ReferenceReceiver* reference, int jobs,
                std::int64_t segment_ticks = 0, bool every_tick = false);
  ~ParallelChain() override;
  ParallelChain(const ParallelChain&) = delete;
  ParallelChain& operator=(const ParallelChain&) = delete;

  // Reads the recording to its end (and the reference's own channel from
  // reference_reader, when not null). Before each tick, before_tick hears the
  // samples fed up to and including that tick; then tick runs. After each
  // segment, done hears the samples fed so far and returns true to stop.
  // Returns the samples read, the part of a tick at the end included.
  std::int64_t Run(RecordingReader& reader, RecordingReader* reference_reader, TickObserver& tick,
                   const std::function<void(std::int64_t samples)>& before_tick,
                   const std::function<bool(std::int64_t samples)>& done);

  // SpectrumSource: the spectrum of the tick the display is at.
  const SpectrumLevels& Spectrum(std::int32_t n) override;

  // The segment length Run uses, in ticks.
  std::int64_t SegmentTicks() const { return segment_ticks_; }

  // What one segment gives back.
  struct Spectra {
    std::int64_t first_tick = 0;
    std::int64_t end_tick = 0;
    std::int32_t length = 0;
    std::vector<std::int64_t> ticks;
    std::vector<SpectrumLevels> levels;
    // The reference's, of the same ticks.
    std::int32_t reference_length = 0;
    std::vector<SpectrumLevels> reference_levels;
    // The pre-decimator's outputs from first_ring_input on, when the
    // segment ran only the front of the chain.
    std::int64_t first_ring_input = 0;
    std::vector<RingInput> ring_inputs;
  };

 private:
  // Hands the reference receiver its spectra.
  class ReferenceSpectra final : public SpectrumSource {
   public:
    explicit ReferenceSpectra(ParallelChain& chain) : chain_(chain) {}
    const SpectrumLevels& Spectrum(std::int32_t n) override;

   private:
    ParallelChain& chain_;
  };
  // The position of the tick the display is at in current_; throws when no
  // segment computed its spectrum of that length.
  std::size_t CurrentIndex(std::int32_t n, std::int32_t length);

  // The samples before a segment its receivers run over first.
  std::int64_t WarmUpSamples() const;
  // How many segments Run gives out ahead of the display.
  std::size_t SegmentsAhead(bool two_channels) const;

  Receiver& receiver_;
  ReferenceReceiver* reference_;
  // The segments run only the front of the chain.
  bool front_end_only_;
  bool every_tick_;
  ReferenceSpectra reference_spectra_{*this};
  int jobs_;
  std::int64_t segment_ticks_;
  Spectra current_;
  std::int64_t current_tick_ = -1;
  std::size_t cursor_ = 0;
};

// The cores this process may run on; at least 1.
int AvailableCores();

// True when the x87 unit rounds to its full 64-bit mantissa, to nearest, as a
// thread starts by default; every extended value of the chain assumes it.
bool ExtendedPrecisionInForce();
