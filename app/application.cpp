#include "app/application.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "app/centre_note.h"
#include "app/headless_station.h"
#include "app/live_meteor_start.h"
#include "app/on_save_command.h"
#include "app/start_state.h"
#include "app/toolkit_notes.h"
#include "app/unattended_options.h"
#include "audio/capture_backend.h"
#include "audio/demo_backend.h"
#include "audio/device_choice.h"
#include "audio/portaudio_backend.h"
#include "audio/replay_backend.h"
#include "display/auto_save.h"
#include "display/capture_clock.h"
#include "display/message_prefix.h"
#include "display/peak_log.h"
#include "display/qt_locale_texts.h"
#include "display/system_clock.h"
#include "dsp/quoted_name.h"
#include "gui/error_report.h"
#include "gui/kept_settings.h"
#include "gui/main_window.h"
#include "gui/settings_file.h"
#include "gui/setup_dialog.h"
#include "gui/window_meteors.h"
#include "picture/qt_picture_font.h"

namespace {

int g_signal_pipe[2] = {-1, -1};
struct sigaction g_previous_term {};
struct sigaction g_previous_int {};
struct sigaction g_previous_hup {};

void OnQuitSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(g_signal_pipe[1], &byte, 1);
  errno = saved;
}

// Told on standard error, and in a box unless nobody is there to press OK.
void Fail(const std::string& text, bool unattended) {
  std::cerr << kMessagePrefix << text << '\n';
  if (!unattended) ErrorBox(nullptr, QString::fromStdString(text));
}

// Kept settings not read whole may hold values typed by hand that this run
// lost: they are put aside before the file is replaced. False when they
// could not be, and the file must be left as it is.
bool KeptAsideIfUnread(const std::filesystem::path& path, KeptSettingsState state) {
  if (!WorthKeepingAside(state)) return true;
  std::string kept_as;
  if (const std::optional<std::string> failure = KeepUnreadSettingsFile(path, kept_as)) {
    std::cerr << kMessagePrefix << *failure << "; it is left as it is.\n";
    return false;
  }
  if (!kept_as.empty()) {
    std::cerr << kMessagePrefix << QuotedName(path.string())
              << (state == KeptSettingsState::PartlyRead ? " had lines that could not be read"
                                                         : " could not be read")
              << "; it is kept as " << QuotedName(kept_as) << ".\n";
  }
  return true;
}

bool Unattended(const StartOptions& options) {
  return options.duration_seconds || !options.autosave_dir.empty() || !options.log_file.empty();
}

// The kept auto-save folder and peak log, unless the command line gave its
// own: one that no longer works is told and left off, the run goes on.
void StartKeptSwitches(const CommandLine& command, const StartState& start,
                       const std::string& station_lines, MainWindow& window) {
  if (command.autosave_dir.empty() && !start.autosave_folder.empty()) {
    if (auto problem = AutoSaveFolderProblem(start.autosave_folder)) {
      std::cerr << kMessagePrefix << "the kept auto-save folder " << *problem
                << "; auto-save is off\n";
    } else {
      window.startAutoSave(start.autosave_folder, start.autosave_png);
    }
  }
  if (command.log_file.empty() && !start.peak_log.empty()) {
    auto log = std::make_unique<PeakLog>();
    log->SetReferenceColumns(command.reference_hz.has_value());
    log->SetStationLines(station_lines);
    std::string error;
    if (!log->Start(start.peak_log, error) || !log->Failure().empty()) {
      std::cerr << kMessagePrefix
                << "the kept peak log: " << (error.empty() ? log->Failure() : error)
                << "; peak logging is off\n";
    } else {
      if (!log->Notice().empty()) std::cerr << kMessagePrefix << log->Notice() << "\n";
      window.setPeakLog(std::move(log), start.peak_log);
    }
  }
}

}  // namespace

namespace {

// The program's folder, also before the toolkit starts (the window reads
// its station before, to open its peak log): the kernel's name for the
// running binary, as the toolkit itself finds it on Linux.
std::filesystem::path ProgramFolder() {
  if (QCoreApplication::instance() != nullptr)
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

}  // namespace

std::filesystem::path SettingsFilePath() {
  const std::filesystem::path program_dir = ProgramFolder();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  return SettingsFileLocationFor(program_dir, DirectoryWritable(program_dir),
                                 VENNO_INSTALL_BINDIR, xdg ? xdg : "", home ? home : "");
}

std::filesystem::path SettingsFileReadPath() {
  return SettingsReadLocation(
      SettingsFilePath(), QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

StartOptions StartOptionsOf(const CommandLine& command) {
  StartOptions options;
  options.demo = command.demo;
  options.input_file = command.input_file;
  options.autosave_dir = command.autosave_dir;
  options.autosave_png = command.autosave_png;
  options.plots = command.plots;
  options.log_file = command.log_file;
  options.utc = command.utc;
  options.duration_seconds = command.duration_seconds;
  options.reference_columns = command.reference_hz.has_value();
  options.channels = command.reference_hz && command.reference_channel == 2 ? 2 : 1;
  return options;
}

QuitOnSignals::QuitOnSignals() {
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::cerr << kMessagePrefix << "SIGTERM, SIGINT and SIGHUP will end the program at once\n";
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(g_signal_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { Drain(); });
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Not restarted: a call that blocks on the main thread is interrupted, so
  // that the loop sees the signal and the run ends.
  action.sa_flags = 0;
  ::sigaction(SIGTERM, &action, &g_previous_term);
  // A shell starts background jobs with SIGINT ignored, so that Ctrl-C in the
  // terminal leaves them running; that choice stands.
  ::sigaction(SIGINT, nullptr, &g_previous_int);
  if (g_previous_int.sa_handler != SIG_IGN) ::sigaction(SIGINT, &action, nullptr);
  // A closed terminal or ssh session ends the program as Quit does, with its
  // last picture and its settings written; under nohup it runs on.
  ::sigaction(SIGHUP, nullptr, &g_previous_hup);
  if (g_previous_hup.sa_handler != SIG_IGN) ::sigaction(SIGHUP, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals() {
  if (!notifier_) return;
  ::sigaction(SIGTERM, &g_previous_term, nullptr);
  ::sigaction(SIGINT, &g_previous_int, nullptr);
  ::sigaction(SIGHUP, &g_previous_hup, nullptr);
  notifier_.reset();
  ::close(g_signal_pipe[0]);
  ::close(g_signal_pipe[1]);
  g_signal_pipe[0] = g_signal_pipe[1] = -1;
}

void QuitOnSignals::Drain() {
  char bytes[16];
  while (::read(g_signal_pipe[0], bytes, sizeof bytes) > 0) {
  }
  requested_ = true;
  // Ends every running loop, also a start-up report's before the main loop
  // runs; Requested() then keeps the main loop from starting.
  QCoreApplication::exit(0);
}

bool PrepareUnattendedRun(const StartOptions& options, std::unique_ptr<PeakLog>& log,
                          std::string& error) {
  log.reset();
  if (!options.autosave_dir.empty()) {
    if (const std::optional<std::string> problem = AutoSaveFolderProblem(options.autosave_dir)) {
      error = "--autosave " + *problem;
      return false;
    }
  }
  if (options.log_file.empty()) return true;
  auto opened = std::make_unique<PeakLog>();
  opened->SetReferenceColumns(options.reference_columns);
  opened->SetStationLines(options.station_lines);
  if (!opened->Start(options.log_file, error)) {
    error = "--log: " + error;
    return false;
  }
  if (!opened->Failure().empty()) {
    error = "--log: " + opened->Failure();
    return false;
  }
  if (!opened->Notice().empty()) std::cerr << kMessagePrefix << opened->Notice() << "\n";
  log = std::move(opened);
  return true;
}

int RunApplication(int argc, char** argv, const CommandLine& command) {
  const StationSettings station = StationOfRun(command.meteor);
  StartOptions options = StartOptionsOf(command);
  options.station_lines = StationCommentLines(station);
  // --device is chosen among the sound cards before anything is created.
  std::unique_ptr<PortAudioBackend> sound_cards;
  if (!command.demo && command.input_file.empty())
    sound_cards = std::make_unique<PortAudioBackend>();
  std::optional<std::int32_t> device;
  if (!command.device.empty()) {
    const std::vector<std::string> names = sound_cards->DeviceNames();
    device = ChooseCaptureDevice(names, command.device);
    if (!device) {
      std::cerr << kMessagePrefix << NoSuchDeviceText(names, command.device) << '\n';
      return 2;
    }
  }
  std::unique_ptr<PeakLog> peak_log;
  {
    std::string error;
    if (!PrepareUnattendedRun(options, peak_log, error)) {
      std::cerr << kMessagePrefix << error << '\n';
      return 2;
    }
  }

  InstallToolkitNoteHandler(ToolkitNotes::All);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QuitOnSignals quit_on_signals;

  const bool unattended = Unattended(options);
  std::unique_ptr<QtPictureFont> font;
  try {
    font = std::make_unique<QtPictureFont>();
  } catch (const std::exception& error) {
    Fail(error.what(), unattended);
    return 1;
  }
  SetPictureFont(font.get());

  std::unique_ptr<CaptureBackend> input;
  if (!options.input_file.empty()) {
    std::string error;
    input = ReplayBackend::Open(options.input_file, error, options.channels);
    if (!input) {
      // Nothing to observe: an unattended run ends at once, with the reason.
      Fail(error, unattended);
      SetPictureFont(nullptr);
      return 1;
    }
  } else if (options.demo) {
    input = std::make_unique<DemoBackend>(QRandomGenerator::global()->generate());
  }

  // A demonstration or a replay neither reads nor writes what is kept.
  std::optional<std::filesystem::path> settings_path;
  KeptSettings kept_before;
  KeptSettingsState kept_state = KeptSettingsState::Absent;
  // The echo counter's station is the station's, whatever the input.
  if (!input || command.meteor.on) {
    if (!input) settings_path = SettingsFilePath();
    std::vector<std::string> messages;
    kept_state = ReadKeptSettingsFile(SettingsFilePath().parent_path() / kKeptSettingsFileName,
                                      kept_before, messages);
    for (const std::string& message : messages) std::cerr << kMessagePrefix << message << '\n';
  }
  const StartState start = MergedStart(command, input ? KeptSettings{} : kept_before);
  if (!input && !device && kept_before.capture_device) {
    // Setup's card by name; VENNOS.INI's number only when it is not there.
    std::string note;
    device = KeptDevice(sound_cards->DeviceNames(), *kept_before.capture_device, note);
    if (!note.empty()) std::cerr << kMessagePrefix << note << '\n';
  }
  std::unique_ptr<LiveMeteors> meteors;
  {
    std::string error;
    std::vector<std::string> notes;
    meteors = PrepareLiveMeteors(command.meteor, kept_before, error, notes);
    if (!meteors) {
      Fail(error, unattended);
      SetPictureFont(nullptr);
      return 2;
    }
    for (const std::string& note : notes) std::cerr << kMessagePrefix << note << '\n';
  }

  std::unique_ptr<OnSaveCommand> on_save;
  if (!command.on_save.empty())
    on_save = std::make_unique<OnSaveCommand>(
        SplitWords(command.on_save), std::cerr,
        std::chrono::seconds(command.on_save_timeout.value_or(kDefaultOnSaveTimeoutSeconds)));

  // Times follow the samples: a column is stamped with the time it was
  // taken, not with the moment its buffer happened to be delivered.
  CaptureClock clock(start.utc ? SystemClock::Zone::Utc : SystemClock::Zone::Local, std::cerr);
  QtLocaleTexts locale;
  int status = 0;
  {
    MainWindow window(clock, locale);
    window.capture().SetBackend(input ? input.get() : sound_cards.get());
    if (device) window.setDeviceOverride(*device);
    window.setSilenceLimit(
        std::chrono::seconds(command.silence_seconds.value_or(kDefaultSilenceSeconds)));
    window.capture().SetChannels(std::uint16_t(options.channels));
    window.setUnattended(unattended);
    window.setStation(options.station_lines, station.code);
    window.setCaptureClock(&clock);
    window.setUtc(start.utc);
    window.setMinimumSnr(command.min_snr_db);
    if (settings_path) window.setSettingsFile(*settings_path, SettingsFileReadPath());
    // Counted from before the creation steps: a report they show (a sound
    // card that will not open) must not hold an unattended run past its end.
    if (options.duration_seconds) {
      window.endAfter(std::chrono::milliseconds(std::llround(*options.duration_seconds * 1000)));
    }
    if (on_save)
      window.setPictureSavedAction([&on_save](const std::string& path, const std::string& plot) {
        on_save->Run(path, plot);
      });
    if (const std::optional<ReferenceSettings> reference = ReferenceOf(command))
      window.setReference(*reference);
    window.startUp();
    window.setStartingState(start.tuning, start.title);
    window.restoreView(kept_before);
    window.setPlotColours(start.palette);
    if (const std::optional<std::string> note = CentreMovedNote(command, window.receiver()))
      std::cerr << kMessagePrefix << *note << '\n';
    window.setAutoSaveGrabs(GrabsOf(command.unattended));
    if (!options.autosave_dir.empty())
      window.startAutoSave(options.autosave_dir, options.autosave_png, options.plots);
    if (peak_log) window.setPeakLog(std::move(peak_log), options.log_file);
    // --keep-days, --keep-free: the folder of --autosave tidied as a
    // headless station's is, each removal told on standard error.
    std::shared_ptr<OutputPruner> pruner = PrunerOf(
        command.unattended, options.autosave_dir, {options.log_file, command.meteor.log_file});
    if (pruner) {
      const auto tidy = [pruner] {
        if (const std::optional<std::string> line = pruner->Tidy())
          std::cerr << kMessagePrefix << *line << '\n';
      };
      auto* tidy_timer = new QTimer(&window);
      QObject::connect(tidy_timer, &QTimer::timeout, tidy);
      tidy_timer->start(kTidyPeriod);
      tidy();
    }
    StartKeptSwitches(command, start, options.station_lines, window);
    auto* counter = new WindowMeteors(window, std::move(meteors),
                                      command.meteor.on || kept_before.meteors.value_or(false),
                                      kept_before.meteor_marks.value_or(true));
    auto* setup = new SetupDialog(&window);
    setup->listDevices(window.capture().DeviceNames());
    window.setSetupDialog(setup);
    window.show();
    // A signal or the end of the run during a start-up report ended only
    // that report's loop.
    if (!quit_on_signals.Requested() && !window.endReached()) status = app.exec();
    // An unattended run whose input never opened observed nothing: its
    // script must not take it for a night's work.
    if (status == 0 && unattended && !window.capture().EverOpened()) status = 1;
    KeptSettings kept_now = window.keptState();
    kept_now.meteors = counter->on();
    kept_now.meteor_marks = counter->marksOn();
    counter->finish();
    window.shutDown();
    if (settings_path) {
      const std::filesystem::path kept_path = settings_path->parent_path() / kKeptSettingsFileName;
      if (KeptAsideIfUnread(kept_path, kept_state)) {
        if (auto failure =
                WriteKeptSettingsFile(kept_path, KeptAfterRun(command, kept_before, kept_now)))
          std::cerr << kMessagePrefix << *failure << "; the tuning was not kept\n";
      }
    }
  }
  if (on_save) on_save->Finish(std::chrono::seconds(10));
  SetPictureFont(nullptr);
  return status;
}
