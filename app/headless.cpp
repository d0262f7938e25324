#include "app/headless.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/centre_note.h"
#include "app/headless_station.h"
#include "app/live_meteor_start.h"
#include "app/on_save_command.h"
#include "app/reopen_schedule.h"
#include "app/service_notify.h"
#include "app/start_moment.h"
#include "app/start_state.h"
#include "app/unattended_options.h"
#include "audio/capture.h"
#include "audio/capture_observer.h"
#include "audio/demo_backend.h"
#include "audio/device_choice.h"
#include "audio/portaudio_backend.h"
#include "audio/replay_backend.h"
#include "display/capture_clock.h"
#include "display/doppler_columns.h"
#include "display/message_prefix.h"
#include "display/output_failures.h"
#include "display/plot_texts.h"
#include "display/qt_locale_texts.h"
#include "display/status_texts.h"
#include "display/system_clock.h"
#include "display/windowless_display.h"
#include "dsp/number_text.h"
#include "dsp/quoted_name.h"
#include "gui/capture_pump.h"
#include "gui/kept_settings.h"
#include "gui/settings_file.h"

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// What the capture tells: said on standard error, since nobody is there to
// read a box.
class CaptureReports : public CaptureObserver {
 public:
  CaptureReports(std::ostream& err, CaptureClock& clock, const Receiver& receiver)
      : err_(err), clock_(clock), receiver_(receiver) {}
  void ErrorBox(const std::string& text) override {
    // There is no Setup to choose a device in: say what to check instead.
    std::string told = text;
    const std::string stopped = kDeviceStoppedText;
    if (const std::size_t at = told.find(stopped); at != std::string::npos)
      told.replace(at, stopped.size(), kDeviceStoppedHeadlessText);
    err_ << kMessagePrefix << told << "\n";
    ++errors_;
  }
  void SamplesLost(std::uint64_t total) override {
    // Lost samples were taken all the same: the time of the next ones counts them.
    if (total > lost_) clock_.SamplesPassed(std::int64_t(total - lost_), receiver_.SampleRate());
    lost_ = total;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_told_ < std::chrono::seconds(10)) return;
    last_told_ = now;
    err_ << kMessagePrefix << total << " input samples lost: the program fell behind the input\n";
  }
  // A recording played to its end ends the run, its last samples delivered.
  void InputEnded() override {
    err_ << kMessagePrefix << "the input has ended\n";
    QCoreApplication::exit(0);
  }
  int Errors() const { return errors_; }
  std::uint64_t Lost() const { return lost_; }

 private:
  std::ostream& err_;
  CaptureClock& clock_;
  const Receiver& receiver_;
  int errors_ = 0;
  std::uint64_t lost_ = 0;
  SteadyTime last_told_{};
};

std::string StatusLine(const Clock& clock, const WindowlessDisplay& display,
                       const std::optional<CardRateMeasure>& card, const LiveMeteors* meteors,
                       std::uint64_t lost, bool silent) {
  std::string line = kMessagePrefix + std::string("status ") + IsoTimeText(clock.Now());
  if (const auto& column = display.LastColumn()) {
    line += ", peak " + FormatFixed(column->fine_peak_hz, 4) + " Hz at " +
            FormatFixed(column->peak_db, 2) + " dB, noise floor " +
            FormatFixed(column->noise_floor_db, 2) + " dB";
  } else {
    line += ", no column yet";
  }
  if (const ReferenceReceiver* reference = display.Reference()) {
    std::string text = ReferenceText(display.LastReference(), reference->Settings().correction,
                                     reference->Radio().OutputRate(), ".");
    text[0] = 'r';
    line += ", " + text;
  }
  if (card) line += ", " + CardRateText(*card);
  line += ", " + std::to_string(display.PicturesWritten()) + " pictures saved, " +
          std::to_string(lost) + " samples lost";
  if (meteors) line += ", echoes this hour " + std::to_string(meteors->Watch().ThisHour());
  if (silent) line += ", input silent";
  return line;
}

std::string Seconds(SteadyTime from, SteadyTime to) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(to - from).count());
}

}  // namespace

int RunHeadless(const CommandLine& c, std::ostream& err) {
  StartOptions options;
  options.autosave_dir = c.autosave_dir;
  options.autosave_png = c.autosave_png;
  options.log_file = c.log_file;
  options.reference_columns = c.reference_hz.has_value();
  options.channels = c.reference_hz && c.reference_channel == 2 ? 2 : 1;
  const StationSettings station = StationOfRun(c.meteor);
  options.station_lines = StationCommentLines(station);

  // The sound card as Setup left it, and the window's kept tuning; a
  // demonstration or a replay takes neither, as in the window. The echo
  // counter's station and settings are the station's, whatever the input.
  const bool sound_card = !c.demo && c.input_file.empty();
  KeptSettings kept;
  Extended rate = 8000;
  std::int32_t device = 0;
  if (sound_card) {
    const std::filesystem::path ini = SettingsFileReadPath();
    Receiver settings;
    settings.SetSampleRate(rate);
    std::string problem;
    try {
      if (ReadSettingsFile(ini, settings, problem) == SettingsFileState::NotRead)
        err << kMessagePrefix << problem << "\n";
    } catch (const ConversionError& error) {
      err << kMessagePrefix << QuotedName(ini.string()) << ": " << error.what() << "\n";
    }
    rate = settings.SampleRate();
    device = settings.DeviceIndex();
  }
  // The sound cards are listed once, here: --device is chosen among them
  // before anything is created.
  std::unique_ptr<CaptureBackend> input;
  if (sound_card) {
    input = std::make_unique<PortAudioBackend>();
    if (!c.device.empty()) {
      const std::vector<std::string> names = input->DeviceNames();
      const std::optional<std::int32_t> chosen = ChooseCaptureDevice(names, c.device);
      if (!chosen) {
        err << kMessagePrefix << NoSuchDeviceText(names, c.device) << "\n";
        return 2;
      }
      device = *chosen;
    }
  }
  if (sound_card || c.meteor.on) {
    std::vector<std::string> messages;
    ReadKeptSettingsFile(SettingsFilePath().parent_path() / kKeptSettingsFileName, kept, messages);
    for (const std::string& message : messages) err << kMessagePrefix << message << "\n";
  }
  if (sound_card && c.device.empty() && kept.capture_device) {
    std::string note;
    if (const auto found = KeptDevice(input->DeviceNames(), *kept.capture_device, note))
      device = *found;
    if (!note.empty()) err << kMessagePrefix << note << "\n";
  }
  if (c.rate) rate = *c.rate;
  const StartState start = MergedStart(c, sound_card ? kept : KeptSettings{});

  CaptureClock::WallClock wall = SystemMilliseconds;
  if (c.start && !c.input_file.empty()) {
    // A replay's times are the recording's, paced as the replay is.
    const std::optional<QDateTime> moment = StartMoment(*c.start, start.utc, err);
    if (!moment) return 2;
    const std::int64_t offset = moment->toMSecsSinceEpoch() - SystemMilliseconds();
    wall = [offset] { return SystemMilliseconds() + offset; };
  }
  std::unique_ptr<LiveMeteors> meteors;
  std::unique_ptr<PeakLog> peak_log;
  {
    std::string error;
    std::vector<std::string> notes;
    if (c.meteor.on) meteors = PrepareLiveMeteors(c.meteor, kept, error, notes);
    if ((c.meteor.on && !meteors) || !PrepareUnattendedRun(options, peak_log, error)) {
      err << kMessagePrefix << error << "\n";
      return 2;
    }
    for (const std::string& note : notes) err << kMessagePrefix << note << "\n";
  }
  QuitOnSignals quit_on_signals;

  // Times follow the samples, not the moments their buffers are delivered.
  CaptureClock clock(start.utc ? SystemClock::Zone::Utc : SystemClock::Zone::Local, err, wall);
  QtLocaleTexts locale;
  WindowlessDisplay display(clock, locale);
  display.SetCaptureClock(&clock);
  Receiver& receiver = display.Radio();
  receiver.SetSampleRate(rate);
  receiver.SetDeviceIndex(device);
  ApplyTuning(receiver, start.tuning);
  if (const std::optional<std::string> note = CentreMovedNote(c, receiver))
    err << kMessagePrefix << *note << "\n";
  if (const std::optional<ReferenceSettings> reference = ReferenceOf(c))
    display.SetReference(*reference);
  if (start.title || !station.code.empty())
    display.SetTitle(StationTitle(station.code, start.title.value_or("")));
  if (!c.autosave_dir.empty())
    display.StartAutoSave(c.autosave_dir, c.autosave_png, c.plots, start.utc, start.palette,
                          GrabsOf(c.unattended));
  display.SetPeakLog(std::move(peak_log));
  // A full disk must not fill the journal: the first failure is told at
  // once, those after it once a minute, and the capture goes on; the next
  // picture written says that writing works again.
  OutputFailures failures(err);
  const std::unique_ptr<OutputPruner> pruner =
      PrunerOf(c.unattended, c.autosave_dir, {c.log_file, c.meteor.log_file});
  const auto tidy = [&] {
    if (!pruner) return;
    if (const std::optional<std::string> line = pruner->Tidy())
      err << kMessagePrefix << *line << "\n";
  };
  display.SetFailureAction([&failures](const std::string& text) { failures.Failed(text); });
  std::unique_ptr<OnSaveCommand> on_save;
  if (!c.on_save.empty()) {
    on_save = std::make_unique<OnSaveCommand>(
        SplitWords(c.on_save), err,
        std::chrono::seconds(c.on_save_timeout.value_or(kDefaultOnSaveTimeoutSeconds)));
  }
  display.SetPictureSavedAction(
      [&on_save, &failures](const std::string& path, const std::string& plot) {
        failures.Written();
        if (on_save) on_save->Run(path, plot);
      });
  if (meteors) {
    meteors->SetReportAction(
        [&err](const std::string& text) { err << kMessagePrefix << text << "\n"; });
    // As a plot goes with its picture, the chart goes with its counts file.
    if (on_save) {
      meteors->SetCountsWrittenAction(
          [&on_save](const std::string& counts, const std::string& chart) {
            on_save->Run(counts, chart);
          });
    }
    display.SetTickSpectrumSink(meteors.get());
  }

  if (!c.input_file.empty()) {
    std::string error;
    input = ReplayBackend::Open(c.input_file, error, options.channels);
    if (!input) {
      err << kMessagePrefix << error << "\n";
      return 1;
    }
  } else if (c.demo) {
    input = std::make_unique<DemoBackend>(QRandomGenerator::global()->generate());
  }
  CaptureReports reports(err, clock, receiver);
  Capture capture(input.get(), &reports);
  capture.SetChannels(std::uint16_t(options.channels));
  CapturePump pump(capture, display.Input());

  SilenceReports silence(err, clock,
                         std::chrono::seconds(c.silence_seconds.value_or(kDefaultSilenceSeconds)));
  display.SetColumnAction([&](const PeakLogEntry& column) {
    silence.Column(SilentColumn(capture.TakeHeard(), column.noise_floor_db),
                   ColumnSeconds(receiver));
  });

  int status = 0;
  const auto open = [&] {
    // The capture opens now: its samples are counted from here. Opened
    // again after samples came in, the capture had a gap.
    if (clock.Restart()) display.MarkGap();
    try {
      capture.Open(receiver.DeviceIndex(), receiver.SampleRate());
    } catch (const std::out_of_range& error) {
      err << kMessagePrefix << "device " << receiver.DeviceIndex() << ": " << error.what() << "\n";
    }
    return capture.IsOpen();
  };
  const bool opened = open();
  if (opened && sound_card) {
    const std::vector<std::string> names = capture.DeviceNames();
    const std::int32_t index = receiver.DeviceIndex();
    err << kMessagePrefix
        << CaptureStartLine(index < std::int32_t(names.size()) ? names[std::size_t(index)] : "",
                            index, capture.OpenedDescription(), receiver.SampleRate())
        << "\n";
  }
  if (!opened && (!sound_card || receiver.DeviceIndex() < 0 || receiver.SampleRate() == 0)) {
    err << kMessagePrefix << "nothing to capture from; ending\n";
    status = 1;
  }

  // A card that stops (unplugged) is opened again, so that plugging it back
  // in resumes the observation; a recording that ends ends the run. Between
  // the line that says it is lost and the one that says it is back, the
  // attempts are silent: a card gone for a day must not fill the journal.
  capture.SetRetrying(true);
  std::optional<SteadyTime> lost_since;
  const auto lost = [&](SteadyTime now, const std::string& what) {
    lost_since = now;
    err << kMessagePrefix << what << "; trying again every " << kReopenEarlyWait.count()
        << " seconds for " << kReopenEarlyFor.count() / 60 << " minutes, then once a minute\n";
  };
  if (!opened && status == 0) lost(std::chrono::steady_clock::now(), "no capture yet");
  // Watches an open capture, and times the attempts of a lost one.
  QTimer reopen;
  reopen.setSingleShot(true);
  QObject::connect(&reopen, &QTimer::timeout, [&] {
    const SteadyTime now = std::chrono::steady_clock::now();
    if (capture.IsOpen()) {
      reopen.start(kReopenEarlyWait);
      return;
    }
    if (!sound_card) {
      err << kMessagePrefix << "the input has ended\n";
      QCoreApplication::exit(0);
      return;
    }
    if (!lost_since) {
      lost(now, "capture lost at " + IsoTimeText(clock.Now()));
    } else if (open()) {
      err << kMessagePrefix << "capture resumed at " << IsoTimeText(clock.Now())
          << " after a gap of " << Seconds(*lost_since, now) << " seconds\n";
      lost_since.reset();
      reopen.start(kReopenEarlyWait);
      return;
    }
    reopen.start(ReopenWait(std::chrono::duration_cast<std::chrono::seconds>(now - *lost_since)));
  });
  reopen.start(kReopenEarlyWait);

  // Only a sound card's pace says anything of the card.
  const auto card_rate = [&] {
    return sound_card ? clock.MeasuredCardRate() : std::optional<CardRateMeasure>();
  };
  QTimer status_timer;
  QObject::connect(&status_timer, &QTimer::timeout, [&] {
    err << StatusLine(clock, display, card_rate(), meteors.get(), reports.Lost(), silence.Silent())
        << "\n";
    // Outputs lost for want of room: make some, if allowed to.
    if (failures.TellCount()) tidy();
  });
  status_timer.start(std::chrono::minutes(1));
  QTimer tidy_timer;
  QObject::connect(&tidy_timer, &QTimer::timeout, tidy);
  tidy_timer.start(kTidyPeriod);
  tidy();

  QTimer end_timer;
  end_timer.setSingleShot(true);
  end_timer.setTimerType(Qt::PreciseTimer);
  const SteadyTime end =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(std::llround(c.duration_seconds.value_or(0) * 1000));
  // A timer's interval is an int of milliseconds, 24.8 days: a longer run
  // waits again from there.
  const auto arm = [&] {
    using namespace std::chrono;
    const auto left = ceil<milliseconds>(end - steady_clock::now()).count();
    end_timer.start(static_cast<int>(std::clamp<std::int64_t>(left, 0, 2'000'000'000)));
  };
  QObject::connect(&end_timer, &QTimer::timeout, [&] {
    if (std::chrono::steady_clock::now() >= end)
      QCoreApplication::exit(0);
    else
      arm();
  });
  if (c.duration_seconds) arm();

  // Under systemd: ready once the loop runs, and the watchdog petted only
  // while buffers come in, so that a hung capture gets the service restarted.
  ServiceNotify service;
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout,
                   [&] { service.PetIfFlowing(capture.BuffersDelivered(), capture.IsOpen()); });
  if (const auto interval = service.PetInterval()) watchdog.start(*interval);
  QTimer::singleShot(0, [&service] { service.Ready(); });

  if (status == 0 && !quit_on_signals.Requested()) QCoreApplication::exec();
  service.Stopping();

  capture.Close();
  capture.DiscardBuffers();
  display.Finish();
  if (meteors) meteors->Finish();
  if (on_save) on_save->Finish(std::chrono::seconds(10));
  err << StatusLine(clock, display, card_rate(), meteors.get(), reports.Lost(), silence.Silent())
      << "\n";
  // As a render: a run that lost a picture or a log row, or never had its
  // input, did not do what it was asked.
  if (display.OutputFailed() || (meteors && meteors->OutputFailed()) || !capture.EverOpened())
    status = 1;
  return status;
}
