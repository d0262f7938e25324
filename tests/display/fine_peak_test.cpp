// The refined peak frequency through the whole chain: tones generated at known
// frequencies, mixed down, filtered, decimated, windowed and transformed by
// the display tick exactly as the window runs them, and refined as the peak
// log refines them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "display/display_tick.h"
#include "display/dopplergram_view.h"
#include "display/peak_log.h"
#include "display/spectrum_view.h"
#include "dsp/peak_estimate.h"
#include "dsp/receiver.h"
#include "picture/qt_picture_font.h"
#include "tests/display/display_fakes.h"

namespace {

// A generator of our own: the standard distributions differ between libraries.
class Gaussian {
 public:
  explicit Gaussian(std::uint64_t seed) : state_(seed) {}
  double Next() {
    // Box-Muller on two uniform numbers in (0, 1].
    const double u = Uniform();
    const double v = Uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
  }

 private:
  double Uniform() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double(state_ >> 11) + 1) / double(1ULL << 53);
  }
  std::uint64_t state_;
};

// What the log records of each column, and what the parabola through the
// three log powers, which the log used before, makes of the same spectrum.
struct Column {
  Extended fine_peak_hz;
  Extended parabola_hz;
  int peak_index;
};

class ColumnRecorder : public RecordingWindow {
 public:
  void DopplerColumnDrawn(const LocalTime& time) override {
    const int peak = spectrum->PeakIndex();
    const Extended offset =
        InterpolatedPeakOffset(receiver->DisplayLevel(peak - 1), receiver->DisplayLevel(peak),
                               receiver->DisplayLevel(peak + 1));
    const Extended bin = receiver->OutputRate() / 256;
    columns.push_back({ColumnEntry(time, *receiver, *spectrum).fine_peak_hz,
                       (peak - kCentreIndex + offset) * bin + receiver->CentreFreq(), peak});
  }
  const Receiver* receiver = nullptr;
  const SpectrumView* spectrum = nullptr;
  std::vector<Column> columns;
};

// Twice the centre lies 100 Hz from a multiple of 200 Hz, the rate the
// narrow widths' first stage decimates to: the mirror image of the real
// input (at minus the tone) then folds outside the band. Near a multiple it
// folds inside, 60 dB and more down, and a short window's wide main lobe
// reaches it: a bias of up to 0.25% of a bin that belongs to the chain, not
// to the estimator.
constexpr Extended kCentre = 1750.3L;
constexpr int kToneBin = 7;  // above the centre, clear of it

// A receiver tuned as the renderer tunes it, with the views and the display
// tick of the window, recording each column's refined peak.
struct Chain {
  Chain(int mode, std::uint32_t interval) {
    recorder.receiver = &rx;
    recorder.spectrum = &spectrum;
    rx.SetSampleRate(8000);
    rx.SetCentreFreq(kCentre);
    rx.SetGain(0);
    rx.SetScanWidth(std::uint8_t(mode));
    rx.SetInterval(interval);
    rx.SetPause(false);
    dopplergram.SetLastColumnTime(TimeOfDay(clock.now));
    dopplergram.StartupClear();
    tick.Install();
  }

  // Input samples until the filters are full and a whole transform length
  // of output lies behind them.
  std::int64_t SettlingSamples() const {
    const Extended filter_rate = rx.WideMode() ? 8000 : 200;
    const Extended seconds = Extended(rx.FilterLength()) / filter_rate + 0.02L +
                             TickTransformLength(rx.Interval(), rx.OutputRate()) / rx.OutputRate();
    return std::int64_t(std::ceil(seconds * 8000));
  }

  // Feeds a tone (and noise of this deviation, when not 0) until `columns`
  // columns have been drawn after the chain settled; keeps only those.
  void Feed(Extended hz, double amplitude, double noise, std::uint64_t seed, int columns) {
    Gaussian gauss(seed);
    const std::int64_t settle = SettlingSamples();
    Extended phase = 0;
    const Extended step = hz / 8000;
    std::size_t settled_columns = 0;
    for (std::int64_t n = 0;; ++n) {
      if (n == settle) settled_columns = recorder.columns.size();
      if (n >= settle && recorder.columns.size() >= settled_columns + columns) break;
      double value = amplitude * double(std::sin(2 * std::numbers::pi_v<Extended> * phase));
      if (noise > 0) value += noise * gauss.Next();
      rx.ProcessSample(std::int16_t(std::lround(std::clamp(value, -32768.0, 32767.0))));
      phase += step;
      phase -= std::floor(phase);
    }
    recorder.columns.erase(recorder.columns.begin(),
                           recorder.columns.begin() + std::ptrdiff_t(settled_columns));
  }

  Receiver rx;
  ColumnRecorder recorder;
  FixedClock clock;
  FixedLocale locale;
  SpectrumView spectrum{rx, recorder};
  DopplergramView dopplergram{rx, recorder, clock, locale};
  DisplayTick tick{rx, spectrum, dopplergram, recorder, clock, locale};
};

class FinePeakChain : public testing::Test {
 protected:
  void SetUp() override { SetPictureFont(&font_); }
  void TearDown() override { SetPictureFont(nullptr); }
  QtPictureFont font_;
};

struct Width {
  int mode;
  std::uint32_t interval;
  int length;  // the tick's transform length at that interval
};

void PrintTo(const Width& w, std::ostream* os) {
  *os << "mode " << w.mode << ", interval " << w.interval << " (length " << w.length << ")";
}

// Every width at its own interval (a full 256-point window), and shorter
// windows where a short interval asks for them.
const Width kWidths[] = {
    {0, 1, 256},    {1, 2, 256},     {2, 4, 256},  {3, 8, 256},   {4, 16, 256},
    {5, 32, 256},   {6, 40, 256},    {7, 80, 256}, {8, 160, 256}, {9, 320, 256},
    {10, 640, 256}, {11, 1280, 256}, {2, 1, 64},   {3, 1, 32},    {5, 1, 16},
    {6, 3, 19},     {8, 50, 80},     {9, 5, 16},   {11, 80, 16},
};

class FinePeakBias : public FinePeakChain, public testing::WithParamInterface<Width> {};

// A clean tone anywhere between two bins is found to a thousandth of a bin
// (the parabola was off by up to 2%).
TEST_P(FinePeakBias, CleanToneWithinAThousandthOfABin) {
  const Width w = GetParam();
  double worst = 0;
  for (int tenth = -5; tenth <= 5; ++tenth) {
    Chain chain(w.mode, w.interval);
    ASSERT_EQ(TickTransformLength(chain.rx.Interval(), chain.rx.OutputRate()), w.length);
    const Extended bin = chain.rx.OutputRate() / 256;
    const Extended hz = kCentre + (kToneBin + tenth / 10.0L) * bin;
    chain.Feed(hz, 8000, 0, 0, 1);
    ASSERT_EQ(chain.recorder.columns.size(), 1u);
    const double error = double((chain.recorder.columns[0].fine_peak_hz - hz) / bin);
    worst = std::max(worst, std::abs(error));
    EXPECT_LT(std::abs(error), 0.001) << "tone " << tenth / 10.0 << " bin from bin " << kToneBin;
  }
  RecordProperty("worst_error_in_bins", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Widths, FinePeakBias, testing::ValuesIn(kWidths), [](const auto& info) {
  return "Mode" + std::to_string(info.param.mode) + "Length" + std::to_string(info.param.length);
});

// Noise at 20 dB-Hz (the carrier's power a hundred times the noise in one
// hertz) does not make the estimate worse than the parabola made it: over
// the same spectra, with fixed seeds, its root-mean-square error is no larger
// with every width's own full window. With a short window zero-padded to 256
// points the three bins lie close together on a wide, smooth main lobe and
// the two come out within a percent of each other either way.
class FinePeakNoise : public FinePeakChain, public testing::WithParamInterface<Width> {};

TEST_P(FinePeakNoise, NoWorseThanTheParabolaAt20DbHz) {
  const Width w = GetParam();
  // Real samples at 8000 Hz: noise of deviation s has s^2 / 4000 per hertz,
  // a tone of amplitude a has a^2 / 2.
  constexpr double kAmplitude = 1500;
  const double deviation = kAmplitude * std::sqrt(8000 / (4 * 100.0));
  double hann = 0;
  double parabola = 0;
  int counted = 0;
  for (int tenth : {-4, -2, 1, 3}) {
    Chain chain(w.mode, w.interval);
    const Extended bin = chain.rx.OutputRate() / 256;
    const Extended hz = kCentre + (kToneBin + tenth / 10.0L) * bin;
    chain.Feed(hz, kAmplitude, deviation,
               1000 + std::uint64_t(w.mode) * 10 + std::uint64_t(tenth + 5), 16);
    for (const Column& c : chain.recorder.columns) {
      // Only where the strongest bin is the tone's: elsewhere neither
      // estimator has anything to refine.
      if (std::abs(c.peak_index - (kCentreIndex + kToneBin)) > 1) continue;
      hann += std::pow(double((c.fine_peak_hz - hz) / bin), 2);
      parabola += std::pow(double((c.parabola_hz - hz) / bin), 2);
      ++counted;
    }
  }
  ASSERT_GE(counted, 24);
  const double hann_rms = std::sqrt(hann / counted);
  const double parabola_rms = std::sqrt(parabola / counted);
  RecordProperty("rms_error_in_bins", std::to_string(hann_rms));
  RecordProperty("parabola_rms_error_in_bins", std::to_string(parabola_rms));
  EXPECT_LE(hann_rms, parabola_rms * (w.length == 256 ? 1.0 : 1.02));
}

// The narrowest widths take minutes of input for each independent spectrum:
// 2.5 and 5 Hz are measured with short windows only.
const Width kNoiseWidths[] = {
    {0, 1, 256},   {2, 4, 256}, {4, 16, 256}, {6, 40, 256}, {7, 80, 256}, {8, 160, 256},
    {9, 320, 256}, {2, 1, 64},  {8, 50, 80},  {9, 5, 16},   {10, 40, 16}, {11, 80, 16},
};

INSTANTIATE_TEST_SUITE_P(Widths, FinePeakNoise, testing::ValuesIn(kNoiseWidths),
                         [](const auto& info) {
                           return "Mode" + std::to_string(info.param.mode) + "Length" +
                                  std::to_string(info.param.length);
                         });

}  // namespace
