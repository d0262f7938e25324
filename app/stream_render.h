#pragma once

#include <QDateTime>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/render_window.h"
#include "display/display_tick.h"
#include "display/dopplergram_view.h"
#include "display/peak_log.h"
#include "display/qt_locale_texts.h"
#include "display/recording_clock.h"
#include "display/spectrum_view.h"
#include "dsp/receiver.h"
#include "dsp/spectrum_levels.h"

// A render fed by its caller a block at a time instead of read from a file:
// the receiver, the views and the tick set up as --render sets them up, the
// samples given to the receiver in blocks that end where ticks fall, as the
// render gives them. Each column drawn leaves its CSV row and its levels
// here until taken, so the columns of any split of the samples are those
// of the file's render. Needs a QGuiApplication, as the render does.
class StreamRender {
 public:
  // The tuning of command (mode, centre, gain, interval, rate); the first
  // sample's moment is start (local, or UTC when utc, as --utc).
  StreamRender(const CommandLine& command, const QDateTime& start);
  ~StreamRender();
  StreamRender(const StreamRender&) = delete;
  StreamRender& operator=(const StreamRender&) = delete;

  // The line --render prints when the tuning moved the centre, if any.
  const std::optional<std::string>& CentreNote() const { return centre_note_; }

  void Feed(std::span<const std::int16_t> samples);

  // The frequency in Hz of each displayed bin, as the receiver is tuned.
  std::array<double, kDisplayBins> Frequencies() const;

  // The rows of the columns drawn since the last take, each without its
  // line end, and their levels in dB (kDisplayBins a row), rounded from the
  // extended values to doubles.
  std::vector<std::string> TakeRows();
  std::vector<double> TakeLevels();

 private:
  RecordingClock clock_;
  QtLocaleTexts locale_;
  Receiver receiver_;
  RenderWindow window_;
  SpectrumView spectrum_;
  DopplergramView dopplergram_;
  // Made once the receiver is tuned, as the render makes it.
  std::optional<DisplayTick> tick_;
  std::optional<std::string> centre_note_;
  std::int64_t fed_ = 0;
  std::vector<std::string> rows_;
  std::vector<double> levels_;
};
