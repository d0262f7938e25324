/*
 * Runs the receiver, both views and the tick on samples handed in by a caller. The constructor
 * wires them together and tunes the receiver before the tick is made and installed. Feed then
 * advances clock and receiver together, while the window's column sink gathers rows and levels
 * until the Take methods move them out.
 */
#include "app/stream_render.h"

#include <algorithm>
#include <utility>

#include "app/centre_note.h"

StreamRender::StreamRender(const CommandLine& command, const QDateTime& start)
    : clock_(start),
      window_(nullptr, command.title.value_or(std::string())),
      spectrum_(receiver_, window_),
      dopplergram_(receiver_, window_, clock_, locale_) {
  receiver_.SetDecimalSeparator(locale_.DecimalSeparator());
  receiver_.SetSetterTextSink(&window_);
  StartReceiver(command, receiver_, dopplergram_, clock_);
  centre_note_ = CentreMovedNote(command, receiver_);
  window_.Attach(&receiver_, &spectrum_, &dopplergram_, nullptr, nullptr);
  window_.SetColumnSink([this](const PeakLogEntry& entry, const SpectrumLevels& levels) {
    rows_.push_back(PeakLogRow(entry));
    // Appends kDisplayBins values for the one row just added, so rows_ and levels_ stay in step as
    // long as both are taken together.
    for (int i = 0; i < kDisplayBins; ++i)
      levels_.push_back(static_cast<double>(levels.Level(i) * 10));
  });
  tick_.emplace(receiver_, spectrum_, dopplergram_, window_, clock_, locale_);
  tick_->SetSpectrumOnlyForColumns(true);
  tick_->Install();
}

StreamRender::~StreamRender() {
  // window_ is declared after receiver_ and so is destroyed first; the receiver must not be left
  // pointing at it.
  receiver_.SetSetterTextSink(nullptr);
}

void StreamRender::Feed(std::span<const std::int16_t> samples) {
  // The tick reads the clock: each block ends where a tick falls.
  for (std::size_t i = 0; i < samples.size();) {
    // If kTickSamples were 100 and fed_ 250, 50 would remain. On a boundary this is a whole tick,
    // not 0, so the loop moves on.
    const std::size_t to_tick = kTickSamples - std::size_t(fed_ % kTickSamples);
    const std::size_t block = std::min(samples.size() - i, to_tick);
    fed_ += std::int64_t(block);
    // Set before the samples go in, so that a tick run during ProcessSamples reads the time at the
    // block's end.
    clock_.SetSamplesFed(fed_);
    receiver_.ProcessSamples(samples.subspan(i, block));
    i += block;
  }
}

std::array<double, kDisplayBins> StreamRender::Frequencies() const {
  std::array<double, kDisplayBins> frequencies{};
  for (int i = 0; i < kDisplayBins; ++i) {
    frequencies[std::size_t(i)] = static_cast<double>(
        receiver_.CentreFreq() + Extended(i - kCentreIndex) * receiver_.OutputRate() / 256);
  }
  return frequencies;
}

std::vector<std::string> StreamRender::TakeRows() {
  return std::exchange(rows_, {});
}

std::vector<double> StreamRender::TakeLevels() {
  return std::exchange(levels_, {});
}
