#pragma once

#include <array>
#include <optional>
#include <string>

#include "dsp/receiver_state.h"
#include "dsp/spectrum_analyser.h"
#include "display/display_window.h"
#include "picture/indexed_bitmap.h"

// The spectrum trace over its 60 dB grid (Image2), its peak and pointer
// read-outs, click to tune, and saving.
class SpectrumView {
 public:
  explicit SpectrumView(DisplayWindow& window);

  // Image2's picture: 205 x 166, 16 greys, white at start.
  IndexedBitmap& Picture() { return picture_; }
  const IndexedBitmap& Picture() const { return picture_; }

  // Redraws the trace from Rx.FftIm unless frozen; always updates the peak
  // read-outs and PeakFreq.
  void DrawSpectrum();

  // For the renderer, which shows the picture only at the end: DrawSpectrum
  // keeps the trace instead of drawing it, and DrawPendingTrace draws the
  // last one kept. The picture comes out the same, since each trace erases
  // the one before it entirely and the grid is drawn again every time.
  void SetTraceDeferred(bool deferred) { trace_deferred_ = deferred; }
  void DrawPendingTrace();

  // Any button at (x, y): the frequency under the pointer becomes the centre.
  void Image2MouseDown(int x, int y);
  // Enables and fills the read-outs Label7 and Label8.
  void Image2MouseMove(int x, int y);

  // Save Spectrum after its dialog: annotates, writes the BMP to path exactly
  // as given, and erases the annotation. On failure returns the message and
  // leaves the annotation in the picture.
  [[nodiscard]] std::optional<std::string> Save2Click(const std::string& path);

  // The level of the strongest displayed bin at the last DrawSpectrum, in
  // log-power units (-999 before the first).
  Extended PeakLevel() const { return peak_level_; }
  // Its display index (0..204).
  int PeakIndex() const { return peak_index_; }

 private:
  void DrawTrace(const std::array<TracePoint, kDisplayBins>& points);

  DisplayWindow& window_;
  IndexedBitmap picture_;
  Extended peak_level_ = -999;
  int peak_index_ = 0;
  bool trace_deferred_ = false;
  bool trace_pending_ = false;
  std::array<TracePoint, kDisplayBins> pending_trace_{};
};
