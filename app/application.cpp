#include "app/application.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "audio/demo_backend.h"
#include "audio/replay_backend.h"
#include "audio/soundcard.h"
#include "audio/wave_in_backend.h"
#include "gui/error_report.h"
#include "gui/main_window.h"
#include "display/peak_log.h"
#include "display/qt_locale_texts.h"
#include "picture/qt_picture_font.h"
#include "gui/settings_file.h"
#include "gui/setup_dialog.h"
#include "display/system_clock.h"

namespace {

int g_signal_pipe[2] = {-1, -1};
struct sigaction g_previous_term {};
struct sigaction g_previous_int {};

void OnQuitSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(g_signal_pipe[1], &byte, 1);
  errno = saved;
}

void Fail(const std::string& text) {
  std::cerr << kApplicationTitle << ": " << text << '\n';
  ErrorBox(nullptr, QString::fromStdString(text));
}

std::filesystem::path SettingsPath() {
  const std::filesystem::path program_dir =
      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  return SettingsFileLocation(program_dir, DirectoryWritable(program_dir), xdg ? xdg : "",
                              home ? home : "");
}

}  // namespace

QuitOnSignals::QuitOnSignals() {
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::cerr << kApplicationTitle << ": SIGTERM and SIGINT will end the program at once\n";
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(g_signal_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { Drain(); });
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &g_previous_term);
  // A shell starts background jobs with SIGINT ignored, so that Ctrl-C in the
  // terminal leaves them running; that choice stands.
  ::sigaction(SIGINT, nullptr, &g_previous_int);
  if (g_previous_int.sa_handler != SIG_IGN) ::sigaction(SIGINT, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals() {
  if (!notifier_) return;
  ::sigaction(SIGTERM, &g_previous_term, nullptr);
  ::sigaction(SIGINT, &g_previous_int, nullptr);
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
  if (!opened->Append(options.log_file, error)) {
    error = "--log: " + error;
    return false;
  }
  if (!opened->Failure().empty()) {
    error = "--log: " + opened->Failure();
    return false;
  }
  log = std::move(opened);
  return true;
}

int RunApplication(int argc, char** argv, const StartOptions& options) {
  std::unique_ptr<PeakLog> peak_log;
  {
    std::string error;
    if (!PrepareUnattendedRun(options, peak_log, error)) {
      std::cerr << "vennoscope: " << error << '\n';
      return 2;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QuitOnSignals quit_on_signals;

  std::unique_ptr<QtPictureFont> font;
  try {
    font = std::make_unique<QtPictureFont>();
  } catch (const std::exception& error) {
    Fail(error.what());
    return 1;
  }
  SetPictureFont(font.get());

  std::unique_ptr<WaveInBackend> input;
  if (!options.input_file.empty()) {
    std::string error;
    input = ReplayBackend::Open(options.input_file, error);
    if (!input) {
      Fail(error);
      return 1;
    }
  } else if (options.demo) {
    input = std::make_unique<DemoBackend>(QRandomGenerator::global()->generate());
  }
  SetWaveInBackend(input.get());

  SystemClock clock(options.utc ? SystemClock::Zone::Utc : SystemClock::Zone::Local);
  QtLocaleTexts locale;
  int status = 0;
  {
    TForm1 form(clock, locale);
    if (!input) form.SetSettingsFile(SettingsPath());
    // Counted from before the creation steps: a report they show (a sound
    // card that will not open) must not hold an unattended run past its end.
    if (options.duration_seconds) {
      form.EndAfter(std::chrono::milliseconds(std::llround(*options.duration_seconds * 1000)));
    }
    form.FormCreate();
    if (!options.autosave_dir.empty())
      form.StartAutoSave(options.autosave_dir, options.autosave_png);
    if (peak_log) form.SetPeakLog(std::move(peak_log));
    auto* setup = new TSetupDlg(&form);
    setup->FormCreate();
    form.SetSetupDialog(setup);
    form.show();
    // A signal or the end of the run during a start-up report ended only
    // that report's loop.
    if (!quit_on_signals.Requested() && !form.EndReached()) status = app.exec();
    form.FormDestroy();
  }
  SetWaveInBackend(nullptr);
  SetPictureFont(nullptr);
  return status;
}
