#include "app/renderer.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "audio/recording_reader.h"
#include "display/auto_save.h"
#include "display/display_tick.h"
#include "display/dopplergram_view.h"
#include "display/peak_log.h"
#include "display/qt_locale_texts.h"
#include "display/recording_clock.h"
#include "display/spectrum_view.h"
#include "dsp/control_texts.h"
#include "dsp/receiver.h"

namespace {

// The window as the renderer sees it: no labels, no gauge, no freeze; the
// centre-frequency text as the setter wrote it; a row of the CSV for each
// dopplergram column drawn.
class RenderWindow : public DisplayWindow, public SetterTextSink {
 public:
  RenderWindow(PeakLog& log, std::string title) : log_(log), title_(std::move(title)) {}
  void Attach(const Receiver* receiver, const SpectrumView* spectrum, AutoSave* auto_save) {
    receiver_ = receiver;
    spectrum_ = spectrum;
    auto_save_ = auto_save;
  }
  const std::optional<std::string>& AutoSaveFailure() const { return auto_save_failure_; }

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
  void DopplerColumnDrawn(const LocalTime& time) override {
    log_.Row(ColumnEntry(time, *receiver_, *spectrum_));
    if (auto_save_ != nullptr && !auto_save_failure_) {
      auto_save_failure_ = auto_save_->ColumnDrawn(time, title_);
    }
  }

 private:
  PeakLog& log_;
  std::string title_;
  const Receiver* receiver_ = nullptr;
  const SpectrumView* spectrum_ = nullptr;
  AutoSave* auto_save_ = nullptr;
  std::optional<std::string> auto_save_failure_;
  std::string cfreq_text_;
};

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  // A folder under an output's name was never ours: it stays.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored))) return;
  std::filesystem::remove(path, ignored);
}

// The receiver as the window's creation leaves it, with the command's settings.
void StartReceiver(const CommandLine& c, Receiver& receiver, DopplergramView& dopplergram,
                   const Clock& clock) {
  dopplergram.StartupClear();
  receiver.SetSampleRate(8000);
  dopplergram.SetLastColumnTime(TimeOfDay(clock.Now()));
  receiver.SetCentreFreq(c.centre);
  receiver.SetGain(c.gain);
  receiver.SetScanWidth(static_cast<std::uint8_t>(c.mode));
  if (c.interval) receiver.SetInterval(*c.interval);
  receiver.SetPause(false);
  dopplergram.SetColumnX(0);
}

}  // namespace

int RunRender(const CommandLine& c, std::ostream& err,
              const std::function<void(std::int64_t)>& progress, bool every_spectrum) {
  std::string error;
  std::unique_ptr<RecordingReader> reader = RecordingReader::Open(c.render_input, error);
  if (!reader) {
    err << "vennoscope: " << error << "\n";
    return 2;
  }

  const QFileInfo input_info(QString::fromStdString(c.render_input));
  QDateTime start;
  if (c.start) {
    start = FromLocalTime(*c.start, c.utc);
  } else {
    const QDateTime modified =
        c.utc ? input_info.lastModified().toUTC() : input_info.lastModified();
    start = modified.addMSecs(-static_cast<qint64>(reader->DurationSeconds() * 1000 + 0.5));
  }
  if (!c.autosave_dir.empty() && !std::filesystem::is_directory(c.autosave_dir)) {
    err << "vennoscope: --autosave " << c.autosave_dir << " is not a folder\n";
    return 2;
  }

  const std::string dopplergram_path = c.out_prefix + "-dopplergram.bmp";
  const std::string spectrum_path = c.out_prefix + "-spectrum.bmp";
  const std::string csv_path = c.out_prefix + "-peaks.csv";
  const std::string csv_partial = csv_path + ".partial";

  PeakLog log;
  if (!log.Create(csv_partial, error)) {
    err << "vennoscope: " << error << "\n";
    return 2;
  }

  RecordingClock clock(start);
  QtLocaleTexts locale;
  Receiver receiver;
  receiver.SetDecimalSeparator(locale.DecimalSeparator());
  const std::string title = input_info.fileName().toStdString();
  RenderWindow window(log, title);
  SpectrumView spectrum(receiver, window);
  DopplergramView dopplergram(receiver, window, clock, locale);
  receiver.SetSetterTextSink(&window);
  StartReceiver(c, receiver, dopplergram, clock);
  std::unique_ptr<AutoSave> auto_save;
  if (!c.autosave_dir.empty()) {
    auto_save = std::make_unique<AutoSave>(c.autosave_dir, c.autosave_png, receiver, dopplergram,
                                           window, locale);
  }
  window.Attach(&receiver, &spectrum, auto_save.get());
  DisplayTick tick(receiver, spectrum, dopplergram, window, clock, locale);
  tick.SetSpectrumOnlyForColumns(!every_spectrum);
  tick.Install();

  // The samples after the last whole tick are held back until the input
  // ends, so that the last tick's history is still there for its spectrum.
  std::array<std::int16_t, 4096> samples;
  std::size_t held = 0;
  std::int64_t fed = 0;
  const auto feed = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      clock.SetSamplesFed(++fed);
      receiver.ProcessSample(samples[i]);
    }
  };
  for (;;) {
    const std::size_t count = reader->Read(samples.data() + held, samples.size() - held);
    if (count == 0) break;
    const std::size_t total = held + count;
    const std::size_t whole_ticks = total - total % kTickSamples;
    feed(whole_ticks);
    held = total - whole_ticks;
    std::copy(samples.begin() + whole_ticks, samples.begin() + total, samples.begin());
    if (progress) progress(fed);
  }
  receiver.SetSetterTextSink(nullptr);
  tick.DrawLastSpectrum();
  feed(held);

  auto fail = [&](const std::string& message) {
    err << "vennoscope: " << message << "\n";
    log.Close(error);
    RemoveQuietly(csv_partial);
    RemoveQuietly(dopplergram_path);
    RemoveQuietly(spectrum_path);
    return 1;
  };
  if (!reader->Error().empty()) return fail(reader->Error());
  if (window.AutoSaveFailure()) return fail(*window.AutoSaveFailure());
  if (auto_save) {
    if (auto failure = auto_save->Finish(title)) return fail(*failure);
  }

  if (auto failure = dopplergram.Save1Click(dopplergram_path, title)) return fail(*failure);
  if (auto failure = spectrum.Save2Click(spectrum_path)) return fail(*failure);
  if (!log.Close(error)) return fail(error);
  std::error_code rename_error;
  std::filesystem::rename(csv_partial, csv_path, rename_error);
  if (rename_error) return fail("Cannot write " + csv_path + ": " + rename_error.message());
  return 0;
}
