/*
 * Builds the window, brings it up in a fixed order, opens the sound card and takes everything down
 * again, with the settings read at one end and written at the other. The constructor only wires
 * widgets, views and the capture pump; startUp then uses what the setters stored in between, such
 * as the paths, the clock and the device override. Opening the capture comes last there, and
 * shutDown closes it first. Errors from reading the settings or opening the card pass through
 * creationStep, where the unattended flag decides between a box and standard error.
 */
#include "gui/main_window.h"

#include <QLayout>
#include <QLineEdit>
#include <QTimer>
#include <iostream>
#include <stdexcept>

#include "audio/capture_device_names.h"
#include "display/auto_save.h"
#include "display/capture_clock.h"
#include "display/message_prefix.h"
#include "display/peak_log.h"
#include "display/plot_texts.h"
#include "dsp/number_text.h"
#include "dsp/quoted_name.h"
#include "gui/capture_pump.h"
#include "gui/doppler_window.h"
#include "gui/error_report.h"
#include "gui/help_document.h"
#include "gui/settings_file.h"
#include "gui/utf8_text.h"

namespace {

// Pixel sizes, so that the layout is the same at any screen resolution.
QFont PanelFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

}  // namespace

// clock and locale are kept by reference, so both must outlive the window.
MainWindow::MainWindow(const Clock& clock, const LocaleTexts& locale, QWidget* parent)
    : QMainWindow(parent),
      clock_(clock),
      locale_(locale),
      spectrum_(receiver_, *this),
      dopplergram_(receiver_, *this, clock, locale),
      tick_(receiver_, spectrum_, dopplergram_, *this, clock, locale),
      capture_(nullptr, this),
      helpDirs_(HelpSearchDirs()) {
  setObjectName(QStringLiteral("mainWindow"));
  dopplergram_.KeepLevels();
  setWindowTitle(QString::fromLatin1(kApplicationTitle));

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setFont(PanelFont());
  QPalette colours = client->palette();
  colours.setColor(QPalette::Window, kWindowColour);
  client->setPalette(colours);
  // A plain child widget does not paint its own background by default, so the colour set above
  // would not show without this.
  client->setAutoFillBackground(true);
  setCentralWidget(client);

  buildControls(client);
  buildMenu();
  connectHandlers();
  placeWidgets();
  // Holds the window at its layout's size hint: the user cannot resize it, and it follows the
  // client when that changes size.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(112, 200);
  ui_.centreFrequencyEdit->setFocus();

  pump_ = new CapturePump(capture_, receiver_, this);
  // Set after the widgets exist, because from here on the receiver's setters send their texts to
  // this window.
  receiver_.SetSetterTextSink(this);
}

// Defaulted here, not in the header, where PeakLog is only declared: destroying the unique_ptr to
// it needs the complete type.
MainWindow::~MainWindow() = default;

void MainWindow::setSettingsFile(std::optional<std::filesystem::path> path,
                                 std::optional<std::filesystem::path> read_from) {
  settingsPath_ = std::move(path);
  // path has been moved from by now, so the fallback copies settingsPath_. This line must stay
  // after the one above.
  settingsReadPath_ = read_from ? std::move(read_from) : settingsPath_;
}

void MainWindow::setCaptureClock(CaptureClock* clock) {
  captureClock_ = clock;
  tick_.SetCaptureClock(clock);
}

void MainWindow::restartCaptureClock() {
  // The capture opens now: its samples are counted from here. Those of the
  // capture before, delivered by now, kept their own times; the dopplergram
  // marks the gap between them.
  if (captureClock_ != nullptr && captureClock_->Restart()) dopplergram_.MarkGap();
}

void MainWindow::setSetupDialog(SetupDialog* dialog) {
  setupDialog_ = dialog;
}

void MainWindow::setMessageBoxHook(MessageBoxHook hook) {
  messageBoxHook_ = std::move(hook);
  // Before startUp there is no Doppler window yet; startUp hands it the stored hook when it makes
  // it.
  if (dopplerWindow_ != nullptr) dopplerWindow_->setMessageBoxHook(messageBoxHook_);
}

void MainWindow::setHelpSearchDirs(QStringList dirs) {
  helpDirs_ = std::move(dirs);
}

void MainWindow::startUp() {
  receiver_.SetDecimalSeparator(locale_.DecimalSeparator());

  dopplergram_.StartupClear();
  spectrum_.Picture().SetBrushColor(kWhite);
  spectrum_.Picture().FillRect(0, 0, spectrum_.Picture().Width(), spectrum_.Picture().Height());
  // The rate and device that stand when no settings file replaces them.
  receiver_.SetSampleRate(8000);
  receiver_.SetDeviceIndex(0);
  // A settings line that does not convert is reported; the receiver must
  // still be set up by the steps after it.
  creationStep([this] { readSettings(); });
  // Taken between the settings and the override, so that the override is never written back. With
  // device 1 in the file and 3 as the override, the receiver runs on 3 and writeSettings still
  // keeps 1.
  keptDevice_ = receiver_.DeviceIndex();
  if (deviceOverride_) receiver_.SetDeviceIndex(*deviceOverride_);
  dopplergram_.SetLastColumnTime(TimeOfDay(clock_.Now()));
  receiver_.SetStartControls();
  dopplergram_.SetColumnX(0);
  tick_.Install();
  PicturesChanged(true, true);
  // Fed from the first column on, so that it holds the last hours when opened.
  dopplerColumns_ = DopplerColumns(minimumSnr_, utc_);
  if (dopplerWindow_ == nullptr) {
    dopplerWindow_ = new DopplerWindow(utc_, this);
    dopplerWindow_->setMessageBoxHook(messageBoxHook_);
    // Worked out at each call, so the text has the settings and the title of that moment.
    dopplerWindow_->setDescription([this] {
      const std::string settings = SettingsText(ColumnSettingsOf(receiver_),
                                                receiver_.DecimalSeparator(), kCentreControlDecimals);
      return title_.empty() ? settings : settings + "  " + title_;
    });
  }
  if (reference_) dopplerWindow_->setCorrected();
  tuneScales();
  showColumnTimes();
  showUnattendedStatus();
  // Last, so that a card that will not open still leaves a complete window, from which Setup can
  // choose another.
  creationStep([this] { openCapture(); });
}

// Throws when the card cannot be opened, after the status bar has been brought up to date; the
// caller decides how the error is told.
void MainWindow::openCapture() {
  restartCaptureClock();
  inputTried_ = true;
  openingCapture_ = true;
  try {
    capture_.Open(receiver_.DeviceIndex(), receiver_.SampleRate());
  } catch (const std::out_of_range& error) {
    openingCapture_ = false;
    showUnattendedStatus();
    // A log line stays one line; a box can say what to do.
    if (unattended_) throw;
    throw std::runtime_error(WithCaptureHints(WithFullStop(FromUtf8(error.what()))).toStdString());
  }
  openingCapture_ = false;
  showUnattendedStatus();
}

QString WithCaptureHints(const QString& error) {
  return error + QStringLiteral("\n\nThe sound card could not be opened: ") +
         QString::fromUtf8(kCaptureDeviceReasons) +
         QStringLiteral(". Choose one under Setup; vennoscope --list-devices lists them.");
}

// Nothing a step throws gets past this, so startUp goes on to its next line either way.
template <class Step>
void MainWindow::creationStep(Step&& step) noexcept {
  if (!unattended_) {
    guarded(step);
    return;
  }
  try {
    step();
  } catch (const std::exception& error) {
    std::cerr << kMessagePrefix << WithFullStop(FromUtf8(error.what())).toStdString() << '\n';
  } catch (...) {
    std::cerr << kMessagePrefix << "Unexpected error.\n";
  }
}

void MainWindow::readSettings() {
  if (!settingsReadPath_) return;
  // Assumed unread until ReadSettingsFile returns. A ConversionError skips the assignment below,
  // so the flag stays set and writeSettings puts the file aside before writing.
  settingsUnread_ = true;
  std::string problem;
  SettingsFileState state = SettingsFileState::NotRead;
  try {
    state = ReadSettingsFile(*settingsReadPath_, receiver_, problem);
  } catch (const ConversionError& error) {
    // The box shows the error's own text; a log line must say which file.
    if (!unattended_) throw;
    std::cerr << kMessagePrefix << QuotedName(settingsReadPath_->string()) << ": "
              << WithFullStop(FromUtf8(error.what())).toStdString() << '\n';
    return;
  }
  settingsUnread_ = state == SettingsFileState::NotRead;
  // Told on standard error in attended runs too; it does not count as a failed step.
  if (!problem.empty())
    std::cerr << kMessagePrefix << problem << "; the default settings are used.\n";
}

void MainWindow::shutDown() {
  capture_.Close();
  capture_.DiscardBuffers();
  if (endTimer_ != nullptr) endTimer_->stop();
  stopAutoSave();
  stopPeakLog();
  writeSettings();
}

void MainWindow::writeSettings() {
  if (!settingsPath_) return;
  // What could not be read may hold a calibration typed by hand.
  if (settingsUnread_ && settingsReadPath_ == settingsPath_) {
    std::string kept_as;
    if (const std::optional<std::string> failure =
            KeepUnreadSettingsFile(*settingsPath_, kept_as)) {
      std::cerr << kMessagePrefix << *failure << "; it is left as it is.\n";
      // Nothing is written if the unread file could not be put aside, as writing would destroy it.
      return;
    }
    if (!kept_as.empty()) {
      std::cerr << kMessagePrefix << QuotedName(settingsPath_->string())
                << " could not be read; it is kept as " << QuotedName(kept_as) << ".\n";
    }
  }
  // Writes keptDevice_ and not the receiver's device, which may be an override for this run.
  if (const std::optional<std::string> failure =
          WriteSettingsFile(*settingsPath_, receiver_.SampleRate(), keptDevice_)) {
    std::cerr << kMessagePrefix << *failure << "; the sample rate "
              << FormatGeneral(receiver_.SampleRate()) << " Hz and the device number "
              << keptDevice_ << " were not kept.\n";
  }
}

// Called from the catch blocks of guarded, which is noexcept: an exception leaving here would end
// the program.
void MainWindow::reportError(const std::exception& error) {
  ReportUnhandledError(this, error, messageBoxHook_);
}
