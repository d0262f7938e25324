#pragma once

#include <array>
#include <optional>
#include <string>

#include "display/display_window.h"
#include "dsp/receiver.h"
#include "picture/indexed_bitmap.h"
#include "picture/picture_file.h"

// The spectrum trace of a receiver over its 60 dB grid, its peak
// and pointer read-outs, click to tune, and saving.
class SpectrumView {
 public:
  SpectrumView(Receiver& receiver, DisplayWindow& window);

  // The picture: 205 x 166, 16 greys, white at start.
  IndexedBitmap& Picture() { return picture_; }
  const IndexedBitmap& Picture() const { return picture_; }

  // Redraws the trace from the receiver's last spectrum unless frozen; always
  // updates the peak read-outs and PeakFreq.
  void DrawSpectrum();

  // For the renderer, which shows the picture only at the end: DrawSpectrum
  // keeps the trace instead of drawing it, and DrawPendingTrace draws the
  // last one kept. The picture comes out the same, since each trace erases
  // the one before it entirely and the grid is drawn again every time.
  void SetTraceDeferred(bool deferred) { trace_deferred_ = deferred; }
  void DrawPendingTrace();

  // Any button at (x, y): the frequency under the pointer becomes the centre.
  void TuneAt(int x, int y);
  // Enables and fills the cursor read-outs: level and frequency under the pointer.
  void ShowCursorReadout(int x, int y);

  // Save Spectrum after its dialog: annotates, writes the BMP to path exactly
  // as given, and erases the annotation. On failure returns the message and
  // leaves the annotation in the picture.
  [[nodiscard]] std::optional<std::string> Save(const std::string& path);
  // The same with the picture handed to write instead (the renderer).
  [[nodiscard]] std::optional<std::string> Save(const std::string& path,
                                                const PictureWriter& write);

  // The level of the strongest displayed bin at the last DrawSpectrum, in
  // log-power units (-999 before the first).
  Extended PeakLevel() const { return peak_level_; }
  // Its display index (0..204).
  int PeakIndex() const { return peak_index_; }
  // Its frequency, which the "Centre" button tunes to.
  Extended PeakFreq() const { return peak_freq_; }
  // The trace last drawn, which the next one erases first.
  const std::array<TracePoint, kDisplayBins>& PrevTrace() const { return prev_trace_; }

 private:
  void DrawTrace(const std::array<TracePoint, kDisplayBins>& points);

  Receiver& receiver_;
  DisplayWindow& window_;
  IndexedBitmap picture_;
  Extended peak_level_ = -999;
  int peak_index_ = 0;
  Extended peak_freq_ = 0;
  // Along the top row until the first trace.
  std::array<TracePoint, kDisplayBins> prev_trace_;
  bool trace_deferred_ = false;
  bool trace_pending_ = false;
  std::array<TracePoint, kDisplayBins> pending_trace_{};
};
