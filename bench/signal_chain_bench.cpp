#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "dsp/receiver.h"
#include "dsp/sin_cos.h"

namespace {

// The transform length the display tick uses.
std::int32_t TickTransformLength(const Receiver& receiver) {
  const Extended product = Extended(receiver.Interval()) * receiver.OutputRate() * 0.064L;
  auto n = static_cast<std::int32_t>(std::nearbyint(std::fmin(product, 1e6L)));
  return n > 256 ? 256 : (n < 16 ? 16 : n);
}

class SpectrumTick : public TickObserver {
 public:
  explicit SpectrumTick(Receiver& receiver) : receiver_(receiver) {}
  void OnTick() override { receiver_.ComputeSpectrum(TickTransformLength(receiver_)); }

 private:
  Receiver& receiver_;
};

std::vector<std::int16_t> NoisyTone(std::size_t count) {
  std::vector<std::int16_t> samples(count);
  std::mt19937 random(1);
  std::normal_distribution<double> noise(0, 300);
  for (std::size_t i = 0; i < count; ++i) {
    const double tone = 8000 * std::sin(2 * 3.14159265358979 * 1603.2 * double(i) / 8000);
    samples[i] = static_cast<std::int16_t>(std::lround(tone + noise(random)));
  }
  return samples;
}

// Input samples per second through ProcessSample, the tick computing the
// spectrum every 256 samples as the display does.
void BM_ProcessSample(benchmark::State& state) {
  const auto receiver = std::make_unique<Receiver>();
  receiver->SetSampleRate(8000);
  receiver->SetCentreFreq(1600);
  receiver->SetScanWidth(static_cast<std::uint8_t>(state.range(0)));
  SpectrumTick tick(*receiver);
  receiver->SetTickObserver(&tick);
  const std::vector<std::int16_t> input = NoisyTone(8000 * 8);
  std::size_t i = 0;
  for (auto _ : state) {
    receiver->ProcessSample(input[i]);
    if (++i == input.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["x_realtime"] =
      benchmark::Counter(double(state.iterations()) / 8000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessSample)->Arg(0)->Arg(5)->Arg(6)->Arg(11);

// The oscillator's extended sine and cosine as the C library computes them.
void BM_OscillatorStepLibm(benchmark::State& state) {
  Extended phase = 0;
  const Extended step = 1600.0L / 8000;
  for (auto _ : state) {
    phase = phase + step;
    phase = phase - std::trunc(phase);
    const Extended theta = phase * 6.283185307L;
    Extended c = std::cos(theta);
    Extended s = std::sin(theta);
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(phase);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OscillatorStepLibm);

// The floor of the chain: the oscillator step with our own sine and cosine.
void BM_OscillatorStep(benchmark::State& state) {
  Extended phase = 0;
  const Extended step = 1600.0L / 8000;
  for (auto _ : state) {
    phase = phase + step;
    phase = phase - std::trunc(phase);
    Extended s;
    Extended c;
    SinCos(phase * 6.283185307L, s, c);
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(phase);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OscillatorStep);

// The same for two samples at a time, as blocks of input take them; per
// sample.
void BM_OscillatorStepPairs(benchmark::State& state) {
  Extended phase = 0;
  const Extended step = 1600.0L / 8000;
  for (auto _ : state) {
    const Extended phase0 = Receiver::NextPhase(phase, step);
    phase = Receiver::NextPhase(phase0, step);
    Extended s0, c0, s1, c1;
    SinCosPair(phase0 * 6.283185307L, phase * 6.283185307L, s0, c0, s1, c1);
    benchmark::DoNotOptimize(s0);
    benchmark::DoNotOptimize(c0);
    benchmark::DoNotOptimize(s1);
    benchmark::DoNotOptimize(c1);
    benchmark::DoNotOptimize(phase);
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_OscillatorStepPairs);

// A receiver whose history holds 256 entries from a noisy input in the
// widest mode, where every second sample writes one.
std::unique_ptr<Receiver> FilledWideReceiver() {
  auto receiver = std::make_unique<Receiver>();
  receiver->SetSampleRate(8000);
  receiver->SetCentreFreq(1600);
  receiver->SetScanWidth(0);
  for (std::int16_t sample : NoisyTone(512)) receiver->ProcessSample(sample);
  return receiver;
}

void BM_ComputeSpectrum256(benchmark::State& state) {
  const auto receiver = FilledWideReceiver();
  for (auto _ : state) {
    receiver->ComputeSpectrum(256);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeSpectrum256);

// What a column reads of a spectrum besides its pixels: the noise floor and
// the strongest bin.
void BM_NoiseFloorAndPeak(benchmark::State& state) {
  const auto receiver = FilledWideReceiver();
  receiver->ComputeSpectrum(256);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MedianLevel(receiver->Levels()));
    benchmark::DoNotOptimize(FirstStrongest(receiver->Levels(), 0, kDisplayBins));
  }
}
BENCHMARK(BM_NoiseFloorAndPeak);

}  // namespace

BENCHMARK_MAIN();
