#include "app/parallel_chain.h"

#include <sched.h>

#include <algorithm>
#include <deque>
#include <future>
#include <stdexcept>
#include <thread>

#include "audio/recording_reader.h"
#include "display/display_tick.h"

namespace {

// What a segment's receiver needs: the settings, where its input starts
// (warm-up included) and the oscillator's phase there.
struct Segment {
  std::vector<std::int16_t> samples;
  std::int64_t first_sample = 0;
  Extended phase = 0;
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
};

// Collects the spectra of the segment's column ticks and of its last tick.
class SegmentTicks final : public TickObserver {
 public:
  SegmentTicks(Receiver& receiver, const Segment& segment, const Settings& settings,
               ParallelChain::Spectra& out)
      : receiver_(receiver),
        segment_(segment),
        settings_(settings),
        out_(out),
        next_tick_(segment.first_sample / kTickSamples) {}
  void OnTick() override {
    const std::int64_t t = next_tick_++;
    if (t < segment_.first_tick) return;
    const bool column = (t + 1) % settings_.interval == 0;
    if (!column && t != segment_.end_tick - 1) return;
    receiver_.ComputeSpectrum(settings_.length);
    out_.ticks.push_back(t);
    out_.levels.push_back(receiver_.FftIm());
  }

 private:
  Receiver& receiver_;
  const Segment& segment_;
  const Settings& settings_;
  ParallelChain::Spectra& out_;
  std::int64_t next_tick_;
};

ParallelChain::Spectra RunSegment(const Segment& segment, const Settings& settings) {
  if (!ExtendedPrecisionInForce())
    throw std::runtime_error("a render thread does not compute in full extended precision");
  Receiver receiver;
  receiver.SetSampleRate(settings.sample_rate);
  receiver.SetCentreFreq(settings.centre);
  receiver.SetGain(settings.gain);
  receiver.SetScanWidth(settings.mode);
  receiver.SetInterval(settings.interval);
  receiver.StartChainAt(segment.first_sample, segment.phase);
  ParallelChain::Spectra out;
  out.first_tick = segment.first_tick;
  out.end_tick = segment.end_tick;
  out.length = settings.length;
  const std::int64_t columns =
      (segment.end_tick - segment.first_tick) / std::int64_t(settings.interval) + 2;
  out.ticks.reserve(std::size_t(columns));
  out.levels.reserve(std::size_t(columns));
  SegmentTicks ticks(receiver, segment, settings, out);
  receiver.SetTickObserver(&ticks);
  receiver.ProcessSamples(segment.samples);
  return out;
}

// Fills out from the reader unless it ends first; returns how many it gave.
std::size_t ReadFully(RecordingReader& reader, std::int16_t* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::size_t n = reader.Read(out + got, count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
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

ParallelChain::ParallelChain(Receiver& receiver, int jobs, std::int64_t segment_ticks)
    : receiver_(receiver), jobs_(std::max(1, jobs)), segment_ticks_(segment_ticks) {
  if (segment_ticks_ <= 0) {
    // Long enough that the warm-up costs a quarter of a segment at most, and
    // short enough that a segment holds at most 512 columns' spectra.
    const std::int64_t warm_up_ticks = receiver.ChainWarmUpSamples() * 4 / kTickSamples + 1;
    segment_ticks_ = std::max(
        warm_up_ticks, std::min<std::int64_t>(8192, 512 * std::int64_t(receiver.Interval())));
  }
  receiver_.SetSpectrumSource(this);
}

ParallelChain::~ParallelChain() {
  receiver_.SetSpectrumSource(nullptr);
}

std::int64_t ParallelChain::Run(RecordingReader& reader, TickObserver& tick,
                                const std::function<void(std::int64_t)>& before_tick,
                                const std::function<bool(std::int64_t)>& done) {
  const Settings settings{
      receiver_.SampleRate(), receiver_.CentreFreq(),
      receiver_.Gain(),       receiver_.ScanMode(),
      receiver_.Interval(),   TickTransformLength(receiver_.Interval(), receiver_.OutputRate())};
  const std::size_t warm_up = std::size_t(receiver_.ChainWarmUpSamples());
  const Extended step = receiver_.PhaseStep();

  std::vector<std::int16_t> block(std::size_t(segment_ticks_) * kTickSamples);
  // The input just before the next segment, as much of it as a warm-up reads.
  std::vector<std::int16_t> before;
  std::int64_t next_sample = 0;
  std::int64_t read = 0;
  Extended phase = 0;
  std::int64_t phase_at = 0;
  bool input_ended = false;

  std::deque<std::future<Spectra>> running;
  const auto start_next = [&] {
    const std::size_t got = ReadFully(reader, block.data(), block.size());
    read += std::int64_t(got);
    if (got < block.size()) input_ended = true;
    const std::size_t whole = got - got % kTickSamples;
    if (whole == 0) return;
    auto segment = std::make_shared<Segment>();
    segment->first_sample = next_sample - std::int64_t(before.size());
    for (; phase_at < segment->first_sample; ++phase_at) phase = Receiver::NextPhase(phase, step);
    segment->phase = phase;
    segment->samples.reserve(before.size() + whole);
    segment->samples.assign(before.begin(), before.end());
    segment->samples.insert(segment->samples.end(), block.begin(), block.begin() + whole);
    segment->first_tick = next_sample / kTickSamples;
    next_sample += std::int64_t(whole);
    segment->end_tick = next_sample / kTickSamples;
    const std::size_t keep = std::min(warm_up, segment->samples.size());
    before.assign(segment->samples.end() - std::ptrdiff_t(keep), segment->samples.end());
    running.push_back(std::async(std::launch::async,
                                 [segment, settings] { return RunSegment(*segment, settings); }));
  };

  for (;;) {
    // One segment more than the workers, so that they keep busy while the
    // display draws the oldest.
    while (!input_ended && running.size() < std::size_t(jobs_) + 1) start_next();
    if (running.empty()) break;
    current_ = running.front().get();
    running.pop_front();
    cursor_ = 0;
    for (std::int64_t t = current_.first_tick; t < current_.end_tick; ++t) {
      current_tick_ = t;
      before_tick((t + 1) * kTickSamples);
      tick.OnTick();
    }
    if (done(current_.end_tick * kTickSamples)) break;
  }
  // A stop leaves segments running; their results are not wanted.
  for (auto& segment : running) segment.wait();
  return read;
}

const std::array<Extended, 256>& ParallelChain::Spectrum(std::int32_t n) {
  while (cursor_ < current_.ticks.size() && current_.ticks[cursor_] < current_tick_) ++cursor_;
  if (cursor_ == current_.ticks.size() || current_.ticks[cursor_] != current_tick_ ||
      n != current_.length) {
    throw std::logic_error("a render asked for a spectrum no segment computed");
  }
  return current_.levels[cursor_];
}
