#include "app/parallel_chain.h"

#include <sched.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/ordered_workers.h"
#include "audio/recording_reader.h"
#include "display/display_tick.h"

namespace {

// What a segment's receivers need: where their input starts (warm-up
// included) and the oscillators' phases there.
struct Segment {
  std::vector<std::int16_t> samples;
  // The reference's channel, when it has one of its own.
  std::vector<std::int16_t> reference_samples;
  std::int64_t first_sample = 0;
  Extended phase = 0;
  Extended reference_phase = 0;
  std::int64_t first_tick = 0;
  std::int64_t end_tick = 0;
};

struct Settings {
  Extended sample_rate;
  Extended centre;
  Extended gain;
  std::uint8_t mode;
  std::uint32_t interval;
  std::int32_t length;
  std::optional<ReferenceSettings> reference;
  std::int32_t reference_length;
  bool front_end_only;
  bool every_tick;
};

// Collects the spectra of the segment's column ticks and of its last tick,
// or of every tick.
class SegmentTicks final : public TickObserver {
 public:
  SegmentTicks(Receiver& receiver, ReferenceReceiver* reference, const Segment& segment,
               const Settings& settings, ParallelChain::Spectra& out)
      : receiver_(receiver),
        reference_(reference),
        segment_(segment),
        settings_(settings),
        out_(out),
        next_tick_(segment.first_sample / kTickSamples) {}
  void OnTick() override {
    const std::int64_t t = next_tick_++;
    if (t < segment_.first_tick) return;
    const bool column = (t + 1) % settings_.interval == 0;
    if (!column && t != segment_.end_tick - 1 && !settings_.every_tick) return;
    receiver_.ComputeSpectrum(settings_.length);
    out_.ticks.push_back(t);
    out_.levels.push_back(receiver_.Levels());
    if (reference_ != nullptr) {
      reference_->Radio().ComputeSpectrum(settings_.reference_length);
      out_.reference_levels.push_back(reference_->Radio().Levels());
    }
  }

 private:
  Receiver& receiver_;
  ReferenceReceiver* reference_;
  const Segment& segment_;
  const Settings& settings_;
  ParallelChain::Spectra& out_;
  std::int64_t next_tick_;
};

// A segment and what it gives back, kept for the next segment once the
// display is done with it: the buffers are made only for the first few, so
// that memory stays flat over a render of any length.
struct Work {
  Segment segment;
  ParallelChain::Spectra spectra;
};

void RunSegment(const Segment& segment, const Settings& settings, ParallelChain::Spectra& out) {
  if (!ExtendedPrecisionInForce())
    throw std::runtime_error("a render thread does not compute in full extended precision");
  Receiver receiver;
  receiver.SetSampleRate(settings.sample_rate);
  receiver.SetCentreFreq(settings.centre);
  receiver.SetGain(settings.gain);
  receiver.SetScanWidth(settings.mode);
  receiver.SetInterval(settings.interval);
  receiver.StartChainAt(segment.first_sample, segment.phase);
  out.first_tick = segment.first_tick;
  out.end_tick = segment.end_tick;
  if (settings.front_end_only) {
    out.ring_inputs.clear();
    out.ring_inputs.reserve(segment.samples.size() / kPreDecimation + 1);
    out.first_ring_input = segment.first_sample / kPreDecimation;
    receiver.SetRingInputSink(&out.ring_inputs);
    receiver.ProcessSamples(segment.samples);
    return;
  }
  std::optional<ReferenceReceiver> reference;
  if (settings.reference) {
    reference.emplace(receiver, *settings.reference);
    reference->Radio().StartChainAt(segment.first_sample, segment.reference_phase);
  }
  out.ticks.clear();
  out.levels.clear();
  out.reference_levels.clear();
  out.length = settings.length;
  out.reference_length = settings.reference_length;
  const std::int64_t tick_count = segment.end_tick - segment.first_tick;
  const std::size_t columns = std::size_t(
      (settings.every_tick ? tick_count : tick_count / std::int64_t(settings.interval)) + 2);
  out.ticks.reserve(columns);
  out.levels.reserve(columns);
  if (reference) out.reference_levels.reserve(columns);
  SegmentTicks ticks(receiver, reference ? &*reference : nullptr, segment, settings, out);
  receiver.SetTickObserver(&ticks);
  if (!reference) {
    receiver.ProcessSamples(segment.samples);
  } else {
    const std::vector<std::int16_t>& own =
        segment.reference_samples.empty() ? segment.samples : segment.reference_samples;
    reference->ProcessBlocks(segment.samples, own);
  }
}

}  // namespace

int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

bool ExtendedPrecisionInForce() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned short control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  // Precision control 11 (64-bit mantissa), rounding control 00 (to nearest).
  return (control & 0x0F00) == 0x0300;
#else
  return true;
#endif
}

std::int64_t ParallelChain::WarmUpSamples() const {
  if (front_end_only_) return kPreRingLength;
  const std::int64_t own = receiver_.ChainWarmUpSamples();
  return reference_ ? std::max(own, reference_->Radio().ChainWarmUpSamples()) : own;
}

ParallelChain::ParallelChain(Receiver& receiver, ReferenceReceiver* reference, int jobs,
                             std::int64_t segment_ticks, bool every_tick)
    : receiver_(receiver),
      reference_(reference),
      front_end_only_(!receiver.WideMode() && reference == nullptr),
      every_tick_(every_tick && !front_end_only_),
      jobs_(std::max(1, jobs)),
      segment_ticks_(segment_ticks) {
  if (segment_ticks_ <= 0) {
    // Short, so that the threads end together and the display starts soon:
    // 512 ticks, or 64 warm-ups where those are longer (the warm-up is then
    // 1.5% of the work). At most 512 columns' spectra and 8192 ticks' samples
    // are held, though, unless that would make the warm-up more than a
    // quarter of a segment.
    const std::int64_t warm_up_ticks = WarmUpSamples() / kTickSamples + 1;
    segment_ticks_ = std::max(
        4 * warm_up_ticks, std::min({std::max<std::int64_t>(512, 64 * warm_up_ticks),
                                     512 * std::int64_t(receiver.Interval()), std::int64_t(8192)}));
    // A spectrum every tick: no more of them than of columns otherwise.
    if (every_tick_) segment_ticks_ = std::max(4 * warm_up_ticks, std::min<std::int64_t>(segment_ticks_, 512));
  }
  if (front_end_only_) return;
  receiver_.SetSpectrumSource(this);
  if (reference_ != nullptr) reference_->Radio().SetSpectrumSource(&reference_spectra_);
}

ParallelChain::~ParallelChain() {
  receiver_.SetSpectrumSource(nullptr);
  if (reference_ != nullptr) reference_->Radio().SetSpectrumSource(nullptr);
}

std::size_t ParallelChain::SegmentsAhead(bool two_channels) const {
  // Enough that a worker finds one waiting whenever this thread, which
  // draws as well, is slower than it; as many as about 24 MB of samples,
  // spectra and the receivers working on them hold, counting the one drawn,
  // whatever the jobs.
  const std::int64_t channels = two_channels ? 2 : 1;
  const std::int64_t spectra = reference_ != nullptr ? 2 : 1;
  const std::int64_t results =
      front_end_only_
          ? segment_ticks_ * kTickSamples / kPreDecimation * std::int64_t(sizeof(RingInput))
          : spectra * ((every_tick_ ? segment_ticks_ : segment_ticks_ / receiver_.Interval()) + 2) *
                std::int64_t(sizeof(SpectrumLevels));
  const std::int64_t receivers =
      std::int64_t(sizeof(Receiver)) + (reference_ != nullptr ? sizeof(ReferenceReceiver) : 0);
  const std::int64_t segment_bytes =
      channels * (segment_ticks_ * kTickSamples + WarmUpSamples()) * 2 + results + receivers;
  return std::size_t(
      std::clamp<std::int64_t>((24 << 20) / segment_bytes - 1, 2, 4 * std::int64_t(jobs_)));
}

std::int64_t ParallelChain::Run(RecordingReader& reader, RecordingReader* reference_reader,
                                TickObserver& tick,
                                const std::function<void(std::int64_t)>& before_tick,
                                const std::function<bool(std::int64_t)>& done) {
  Settings settings{
      receiver_.SampleRate(), receiver_.CentreFreq(),
      receiver_.Gain(),       receiver_.ScanMode(),
      receiver_.Interval(),   TickTransformLength(receiver_.Interval(), receiver_.OutputRate()),
      std::nullopt,           0,
      front_end_only_,        every_tick_};
  Extended reference_step = 0;
  if (reference_ != nullptr) {
    settings.reference = reference_->Settings();
    settings.reference_length = ReferenceTransformLength(receiver_, *reference_);
    reference_step = reference_->Radio().PhaseStep();
  }
  const std::size_t warm_up = std::size_t(WarmUpSamples());
  // The pre-decimator's outputs the main filter has had.
  std::int64_t next_ring_input = 0;
  const Extended step = receiver_.PhaseStep();

  const std::size_t block = std::size_t(segment_ticks_) * kTickSamples;
  // The input just before the next segment, as much of it as a warm-up reads.
  std::vector<std::int16_t> before;
  std::vector<std::int16_t> reference_before;
  std::int64_t next_sample = 0;
  std::int64_t read = 0;
  Extended phase = 0;
  Extended reference_phase = 0;
  std::int64_t phase_at = 0;
  bool input_ended = false;

  // The segments given to the workers, oldest first.
  std::deque<std::unique_ptr<Work>> running;
  std::vector<std::unique_ptr<Work>> spare;
  const std::size_t ahead = SegmentsAhead(reference_reader != nullptr);
  // This thread is one of the workers, between drawing segments; no more
  // threads than segments given out, since the others would only idle (and
  // each would keep the stack a receiver touched). Declared after the
  // segments: it waits for its threads before they go.
  OrderedWorkers workers(std::min(jobs_ - 1, int(ahead) - 1));
  const auto start_next = [&] {
    std::unique_ptr<Work> work;
    if (spare.empty()) {
      work = std::make_unique<Work>();
    } else {
      work = std::move(spare.back());
      spare.pop_back();
    }
    Segment* segment = &work->segment;
    // The warm-up's input, then the segment's own, read in place.
    const std::size_t kept = before.size();
    segment->samples.assign(before.begin(), before.end());
    segment->samples.resize(kept + block);
    const std::size_t got = reader.ReadFully(segment->samples.data() + kept, block);
    if (reference_reader != nullptr) {
      segment->reference_samples.assign(reference_before.begin(), reference_before.end());
      segment->reference_samples.resize(kept + block);
      reference_reader->ReadInStep(segment->reference_samples.data() + kept, got);
    }
    read += std::int64_t(got);
    if (got < block) input_ended = true;
    const std::size_t whole = got - got % kTickSamples;
    if (whole == 0) {
      spare.push_back(std::move(work));
      return;
    }
    segment->samples.resize(kept + whole);
    if (reference_reader != nullptr) segment->reference_samples.resize(kept + whole);
    segment->first_sample = next_sample - std::int64_t(kept);
    const std::int64_t steps = segment->first_sample - phase_at;
    phase = Receiver::AdvancePhase(phase, step, steps);
    if (reference_ != nullptr)
      reference_phase = Receiver::AdvancePhase(reference_phase, reference_step, steps);
    phase_at = segment->first_sample;
    segment->phase = phase;
    segment->reference_phase = reference_phase;
    segment->first_tick = next_sample / kTickSamples;
    next_sample += std::int64_t(whole);
    segment->end_tick = next_sample / kTickSamples;
    const std::size_t keep = std::min(warm_up, segment->samples.size());
    before.assign(segment->samples.end() - std::ptrdiff_t(keep), segment->samples.end());
    if (reference_reader != nullptr) {
      reference_before.assign(segment->reference_samples.end() - std::ptrdiff_t(keep),
                              segment->reference_samples.end());
    }
    Work* job = work.get();
    workers.Submit([job, &settings] { RunSegment(job->segment, settings, job->spectra); });
    running.push_back(std::move(work));
  };

  for (;;) {
    while (!input_ended && running.size() < ahead) start_next();
    if (running.empty()) break;
    workers.WaitOldest();
    std::unique_ptr<Work> work = std::move(running.front());
    running.pop_front();
    // The spectra the display is done with go back for a later segment.
    std::swap(current_, work->spectra);
    spare.push_back(std::move(work));
    cursor_ = 0;
    for (std::int64_t t = current_.first_tick; t < current_.end_tick; ++t) {
      current_tick_ = t;
      if (front_end_only_) {
        // Those of the samples up to and including this tick's last; at()
        // throws rather than read past what the segment gave.
        const std::int64_t due = (t + 1) * kTickSamples / kPreDecimation;
        for (; next_ring_input < due; ++next_ring_input) {
          receiver_.ProcessRingInput(
              current_.ring_inputs.at(std::size_t(next_ring_input - current_.first_ring_input)));
        }
      }
      // The column's times and warm-up are read from the counters.
      receiver_.SetChainCounters((t + 1) * kTickSamples);
      before_tick((t + 1) * kTickSamples);
      tick.OnTick();
    }
    if (done(current_.end_tick * kTickSamples)) break;
  }
  // A stop leaves segments queued or running; their results are not wanted.
  return read;
}

std::size_t ParallelChain::CurrentIndex(std::int32_t n, std::int32_t length) {
  while (cursor_ < current_.ticks.size() && current_.ticks[cursor_] < current_tick_) ++cursor_;
  if (cursor_ == current_.ticks.size() || current_.ticks[cursor_] != current_tick_ || n != length) {
    throw std::logic_error("a render asked for a spectrum no segment computed");
  }
  return cursor_;
}

const SpectrumLevels& ParallelChain::Spectrum(std::int32_t n) {
  return current_.levels[CurrentIndex(n, current_.length)];
}

const SpectrumLevels& ParallelChain::ReferenceSpectra::Spectrum(std::int32_t n) {
  return chain_.current_.reference_levels[chain_.CurrentIndex(n, chain_.current_.reference_length)];
}
