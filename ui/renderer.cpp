/*
 * Renders a recording without a visible window and saves two pictures and a CSV of peaks.
 * RunRender sets up the receiver and the views, then pushes the samples one by one through
 * ProcessSample, while a clock that counts samples stands in for real time. RenderWindow answers
 * the views' callbacks, turning a drawn column into a log row. The pictures are saved once the
 * input is used up.
 */
#include "ui/renderer.h"

#include <QFileInfo>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/recording_reader.h"
#include "dsp/control_texts.h"
#include "dsp/down_converter.h"
#include "dsp/number_text.h"
#include "dsp/receiver_state.h"
#include "dsp/setters.h"
#include "dsp/spectrum_analyser.h"
#include "ui/display_tick.h"
#include "ui/dopplergram_view.h"
#include "ui/peak_log.h"
#include "ui/qt_locale_texts.h"
#include "ui/recording_clock.h"
#include "ui/spectrum_view.h"

namespace {

// The window as the renderer sees it: no labels, no gauge, no freeze; the
// centre-frequency text as the setter wrote it; a row of the CSV for each
// dopplergram column drawn.
class RenderWindow : public DisplayWindow, public SetterTextSink {
 public:
  explicit RenderWindow(PeakLog& log) : log_(log) {}
  void Attach(const SpectrumView* spectrum) { spectrum_ = spectrum; }

  void SetterText(SetterControl control, std::string_view text) override {
    if (control == SetterControl::CfreqEdit) cfreq_text_ = text;
  }
  void DisplayText(DisplayControl, std::string_view) override {}
  void SetReadoutsEnabled(bool) override {}
  void SetGauge(int, Rgb) override {}
  bool FreezeChecked() const override { return false; }
  std::string CfreqEditText() const override { return cfreq_text_; }
  void Beep() override {}
  void PicturesChanged(bool, bool) override {}
  // Reads through spectrum_, so Attach must have run before the first column is drawn.
  void DopplerColumnDrawn(const LocalTime& time) override {
    log_.Row(time, Rx.PeakFreq, spectrum_->PeakLevel() * 10);
  }

 private:
  PeakLog& log_;
  const SpectrumView* spectrum_ = nullptr;
  std::string cfreq_text_;
};

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// The receiver as the window's creation leaves it, with the command's settings.
void StartReceiver(const CommandLine& c, DopplergramView& dopplergram, const Clock& clock) {
  // The reset comes first, so it cannot undo the settings made after it.
  ResetReceiverState();
  dopplergram.StartupClear();
  Rx.SampleRate = 8000;
  FillAnalysisTables();
  Rx.LastColumnTime = TimeOfDay(clock.Now());
  for (int i = 0; i < kDisplayBins; ++i) Rx.PrevTrace[i] = TracePoint{i, 0};
  Rx.WideMode = true;
  SetCentreFreq(c.centre);
  SetGain(c.gain);
  SetScanWidth(static_cast<std::uint8_t>(c.mode));
  if (c.interval) SetInterval(*c.interval);
  SetPause(false);
  Rx.ColumnX = 0;
}

}  // namespace

int RunRender(const CommandLine& c, std::ostream& err) {
  std::string error;
  std::unique_ptr<RecordingReader> reader = RecordingReader::Open(c.render_input, error);
  if (!reader) {
    err << "vennoscope: " << error << "\n";
    return 2;
  }

  const QFileInfo input_info(QString::fromStdString(c.render_input));
  QDateTime start;
  if (c.start) {
    start = FromLocalTime(*c.start);
  } else {
    // Without a given start, the file's modification time is taken as the recording's end and its
    // length is counted back. Adding 0.5 rounds to the nearest millisecond: 1.2346 s becomes 1235
    // ms.
    start = input_info.lastModified().addMSecs(
        -static_cast<qint64>(reader->DurationSeconds() * 1000 + 0.5));
  }

  const std::string dopplergram_path = c.out_prefix + "-dopplergram.bmp";
  const std::string spectrum_path = c.out_prefix + "-spectrum.bmp";
  const std::string csv_path = c.out_prefix + "-peaks.csv";
  // Rows go to a temporary name; it is changed to the final one only after both pictures and the
  // log have been saved.
  const std::string csv_partial = csv_path + ".partial";

  PeakLog log;
  if (!log.Create(csv_partial, error)) {
    err << "vennoscope: " << error << "\n";
    return 2;
  }

  RecordingClock clock(start);
  QtLocaleTexts locale;
  SetDecimalSeparator(locale.DecimalSeparator());
  RenderWindow window(log);
  SpectrumView spectrum(window);
  DopplergramView dopplergram(window, clock, locale);
  window.Attach(&spectrum);
  // Set before StartReceiver, so that the text written by SetCentreFreq can reach the window.
  SetSetterTextSink(&window);
  StartReceiver(c, dopplergram, clock);
  DisplayTick tick(spectrum, dopplergram, window, clock, locale);
  tick.Install();

  std::array<std::int16_t, 4096> samples;
  std::int64_t fed = 0;
  for (;;) {
    const std::size_t count = reader->Read(samples.data(), samples.size());
    if (count == 0) break;
    for (std::size_t i = 0; i < count; ++i) {
      // The clock moves before the sample is processed, so a column drawn during that call carries
      // a time that includes it.
      clock.SetSamplesFed(++fed);
      ProcessSample(samples[i]);
    }
  }
  // The window is a local object, so the pointer to it must not outlive this function.
  SetSetterTextSink(nullptr);

  auto fail = [&](const std::string& message) {
    err << "vennoscope: " << message << "\n";
    // Closed before its file is removed; after a failed Close this second call finds no open file
    // and returns.
    log.Close(error);
    RemoveQuietly(csv_partial);
    RemoveQuietly(dopplergram_path);
    RemoveQuietly(spectrum_path);
    return 1;
  };
  // An empty read ends the loop, and only this test tells a read failure from the recording's end.
  if (!reader->Error().empty()) return fail(reader->Error());

  const std::string title = input_info.fileName().toStdString();
  if (auto failure = dopplergram.Save1Click(dopplergram_path, title)) return fail(*failure);
  if (auto failure = spectrum.Save2Click(spectrum_path)) return fail(*failure);
  if (!log.Close(error)) return fail(error);
  std::error_code rename_error;
  std::filesystem::rename(csv_partial, csv_path, rename_error);
  if (rename_error) return fail("Cannot write " + csv_path + ": " + rename_error.message());
  return 0;
}
