#pragma once

#include <QColor>
#include <QMainWindow>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "audio/capture.h"
#include "audio/capture_observer.h"
#include "display/auto_save.h"
#include "display/clock.h"
#include "display/display_tick.h"
#include "display/display_window.h"
#include "display/doppler_columns.h"
#include "display/dopplergram_view.h"
#include "display/grey_contrast.h"
#include "display/locale_texts.h"
#include "display/picture_scales.h"
#include "display/silence_watch.h"
#include "display/spectrum_view.h"
#include "dsp/control_texts.h"
#include "dsp/receiver.h"
#include "dsp/reference_receiver.h"
#include "gui/error_report.h"
#include "gui/kept_settings.h"
#include "gui/retune_history.h"
#include "gui/window_controls.h"

class CaptureClock;
class DopplerWindow;
class PeakLog;
class QDialog;
class QFileDialog;
class QMenu;
class QTimer;
class SetupDialog;
class CapturePump;

// The main window: the two pictures, the read-outs, the control panel and the
// menu, for the receiver it owns. It shows what the views and the tick draw
// and the texts the setters publish; its handlers check their limits and call
// the setters.
class MainWindow : public QMainWindow,
                   public SetterTextSink,
                   public DisplayWindow,
                   public CaptureObserver {
 public:
  static constexpr int kClientWidth = 850;
  static constexpr int kClientHeight = 480;
  static constexpr QColor kWindowColour{192, 208, 192};
  // The decimals the centre-frequency box shows, and so the exports' titles.
  static constexpr int kCentreControlDecimals = 2;

  MainWindow(const Clock& clock, const LocaleTexts& locale, QWidget* parent = nullptr);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The settings file read by startUp and written by shutDown; none
  // (the demo and recorded inputs) leaves the user's settings alone. It is
  // read from read_from when given (see SettingsReadLocation).
  void setSettingsFile(std::optional<std::filesystem::path> path,
                       std::optional<std::filesystem::path> read_from = std::nullopt);
  // An unattended run (a duration, auto-save or a peak log): nobody is there
  // to press OK. What happens without a person's doing (the start-up, a lost
  // device, a failed picture or log row) is told on standard error, never in
  // a box that would wait; a person's own commands still answer in boxes.
  void setUnattended(bool unattended) { unattended_ = unattended; }
  // The window's clock when it counts the capture's samples: the ticks and
  // the samples the capture loses move it on, and each open of the capture
  // starts it again from the system clock.
  void setCaptureClock(CaptureClock* clock);
  // Times shown in UTC (the clock's times are UTC then): the time strip,
  // the Doppler window and the plots say so. Before startUp.
  void setUtc(bool utc) { utc_ = utc; }
  // The Doppler window leaves out columns whose SNR is under db. Before startUp.
  void setMinimumSnr(std::optional<double> db) { minimumSnr_ = db; }
  // --device: the sound card for this run, over the settings file's; the
  // file keeps its own unless Setup chooses another. Before startUp.
  void setDeviceOverride(std::int32_t device) { deviceOverride_ = device; }
  // How long a silent input goes before the status bar says so.
  void setSilenceLimit(std::chrono::seconds limit) { silence_ = SilenceWatch(limit); }
  // The setup dialog the Setup command shows; it lives as long as the window.
  void setSetupDialog(SetupDialog* dialog);
  // Where Help looks for its document, in order.
  void setHelpSearchDirs(QStringList dirs);
  // Every box the window and its Doppler window show goes to hook instead of
  // being shown modally (for tests); an empty hook shows them again.
  void setMessageBoxHook(MessageBoxHook hook);

  // The creation steps, in their order, up to opening the capture. An error
  // in one step is reported and the remaining steps still run.
  void startUp();
  // After the message loop: closes the capture, frees its buffers, writes the
  // auto-save's last picture, closes the peak log and writes the settings file
  // (a failure is told on standard error).
  void shutDown();

  // Unattended observation. Auto-save writes a picture into folder each time
  // 792 new columns are drawn, when a setting its caption names changes, and
  // once more when it stops; with plots, a plot beside each picture. Its menu
  // item is checked while it runs. The folder is not checked here.
  void startAutoSave(const std::string& folder, bool png, bool plots = false);
  // Grabs on the clock, the latest copy and the stack for every auto-save
  // series from now on, also one started from the menu.
  void setAutoSaveGrabs(const GrabOptions& grabs) { autosaveGrabs_ = grabs; }
  // Writes the pending columns, if any, and ends the series.
  void stopAutoSave();
  // Adds a row to log, already opened at path, for each column drawn; none
  // stops. A row that cannot be written is told once and the next one tried.
  void setPeakLog(std::unique_ptr<PeakLog> log, const std::string& path = {});
  // The station the peak logs the window opens and the pictures it saves
  // name: StationCommentLines' text, and the code for the annotations.
  void setStation(std::string comment_lines, std::string code) {
    stationLines_ = std::move(comment_lines);
    stationCode_ = std::move(code);
  }
  // After the creation steps: the tuning, then the title, as if the user had
  // set each in turn.
  void setStartingState(const Tuning& tuning, const std::optional<std::string>& title);
  // A reference receiver beside the receiver, on the same input: the peak
  // log gains its columns, the status bar its reading, the Doppler window
  // plots the corrected peak and Setup offers the rate it measures. Before
  // startUp.
  void setReference(const ReferenceSettings& settings);
  const ReferenceReceiver* reference() const { return reference_.get(); }
  // Where the capture's samples go: the reference receiver, which passes
  // them on, or the receiver.
  SampleSink& input();
  // What the window would keep for its next run, as it is now: the tuning,
  // the title, the auto-save series running (its folder and format) or none,
  // and the peak log being written or none.
  KeptSettings keptState() const;
  // Runs after each picture auto-save writes, with its path and its plot's
  // (empty when no plot was written).
  void setPictureSavedAction(
      std::function<void(const std::string& path, const std::string& plot)> action);
  // Quits, as Quit does, once this much time has passed.
  void endAfter(std::chrono::milliseconds duration);
  // True once a run given a duration has reached its end.
  bool endReached() const;

  // Control panel.
  // Up is wider: the next lower scan mode.
  void widenScan();
  void narrowScan();
  void raiseGain();
  void lowerGain();
  void raiseCentreFrequency();
  void lowerCentreFrequency();
  void lengthenInterval();
  void shortenInterval();
  void togglePause();
  void centrePeak();
  void clearDopplergram();
  // Clicks in the two pictures: retune there, saying so in the status bar.
  void tuneAtSpectrum(int x, int y);
  void tuneAtDopplergram(int x, int y);
  // Edit > Undo Retune: back to the tuning before the last retune.
  void undoRetune();
  // Whether the key (a character code, 13 for Enter) goes on to the edit box.
  bool centreFrequencyKey(char32_t key);
  bool titleKey(char32_t key);
  // The pointer is over the window, an edit box or a group box: the cursor
  // read-outs are greyed.
  void greyCursorReadouts();

  // Menu.
  void saveSpectrum();
  void saveDopplergram();
  // The dopplergram as a plot to share (PNG), under a name the user picks.
  void exportDopplergramPlot();
  void toggleAutoSave();
  void toggleLogPeaks();
  void quit();
  void copySpectrum();
  void copyDopplergram();
  void openSetup();
  void showHelp();
  void showAbout();
  // The refined peak against time for the last hours, fed from start-up on.
  void showDopplerWindow();
  // View > Double Size: the pictures and their scales at twice their size
  // (for high-resolution screens), the window grown around them.
  void setDoubleSize(bool doubled);
  void toggleDoubleSize();
  bool doubleSize() const { return pictureScale_ == 2; }
  // View > Plot Colours: the colours of Export Dopplergram Plot's and
  // auto-save's plots.
  void setPlotColours(ColourMap colours);
  ColourMap plotColours() const { return plotColours_; }
  // View > Mark Meteor Echoes: a mark on the time strip under each of these
  // echoes still on screen; none with nullptr. The strip is drawn again.
  void setEchoMarks(const CountedEchoes* echoes);
  // The contrast control: on or off (the fixed code), with values when given.
  void setContrast(bool on, std::optional<GreyContrast> values = std::nullopt);
  // Auto: the levels of the columns shown set the contrast, which is on.
  void autoContrast();
  // The window's view as it was kept: double size, plot colours, contrast.
  void restoreView(const KeptSettings& kept);

  // Runs a handler; an error that escapes it ends the handler and is shown
  // as the unhandled-error report, and the program carries on.
  template <class Handler>
  void guarded(Handler&& handler) noexcept {
    try {
      handler();
    } catch (const std::exception& error) {
      reportError(error);
    } catch (...) {
      reportError(std::runtime_error("Unexpected error"));
    }
  }

  Receiver& receiver() { return receiver_; }
  // The window's input: give it its backend before startUp.
  Capture& capture() { return capture_; }
  SpectrumView& spectrum() { return spectrum_; }
  DopplergramView& dopplergram() { return dopplergram_; }
  DisplayTick& tick() { return tick_; }
  QColor centreFrequencyColour() const;
  QString aboutText() const;
  QDialog* helpViewer() const { return helpViewer_; }
  DopplerWindow* dopplerWindow() const { return dopplerWindow_; }
  const PictureScales& scales() const { return scales_; }

  // The window's widgets, for tests to drive and read (see WindowControls).
  using Controls = WindowControls;
  const Controls& controls() const { return ui_; }

  // SetterTextSink
  void SetterText(SetterControl control, std::string_view text) override;
  // DisplayWindow
  void DisplayText(DisplayControl control, std::string_view text) override;
  void SetReadoutsEnabled(bool enabled) override;
  void SetGauge(int value, Rgb back_colour) override;
  bool Frozen() const override;
  std::string CentreFrequencyText() const override;
  void Beep() override;
  void DopplergramColumnDrawn(int left, int right, bool scrolled) override;
  void PicturesChanged(bool spectrum, bool dopplergram) override;
  void DopplerColumnDrawn(const LocalTime& time) override;
  void StatusDue() override;
  // CaptureObserver
  void ErrorBox(const std::string& text) override;
  void SamplesLost(std::uint64_t total) override;

 protected:
  // The file name chosen in the save dialog, with the chosen format's
  // extension when it has none; empty when cancelled.
  virtual QString askSaveFileName();
  // Shows the setup dialog modally; true on OK.
  virtual bool showSetupDialog();
  // The folder for auto-saved pictures; empty when cancelled.
  virtual QString askAutoSaveFolder();
  // The file the peak log is added to, exactly as entered; empty when cancelled.
  virtual QString askPeakLogFileName();
  // The name for Export Dopplergram Plot, ending in ".png"; empty when cancelled.
  virtual QString askPlotFileName();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls(QWidget* client);
  // The scales around the pictures and the status bar.
  void buildScalesAndStatus(QWidget* client);
  void buildMenu();
  void buildContrastControls(QWidget* client);
  void buildColourMenu(QMenu* view);
  GreyContrast contrastValues() const;
  // The view's part of keptState.
  void keepView(KeptSettings& kept) const;
  // The dopplergram drawn under the control's contrast.
  void applyContrast();
  // The pictures, their scales and what stands beside them, at the pictures' scale.
  void placeWidgets();
  void connectHandlers();
  void setCentreFrequencyColour(const QColor& colour);
  // Runs change, a retune by the user, and keeps the tuning before it for
  // Undo Retune; announced, the status bar says where it went and how to go
  // back (a click in a picture is easily made by accident).
  void retune(const std::function<void()>& change, bool announced = false);
  void reportError(const std::exception& error);
  // A creation step: an error it throws is reported as a handler's is, or on
  // standard error in an unattended run; the steps after it still run.
  template <class Step>
  void creationStep(Step&& step) noexcept;
  void readSettings();
  void writeSettings();
  void restartCaptureClock();
  // Opens the capture on the receiver's device and rate, its clock started
  // again; a failure shows in the status bar and its box gives the likely
  // reasons.
  void openCapture();
  void stopPeakLog();
  void armEndTimer();
  // Told on standard error at once and in an error box from the event loop:
  // a modal box inside the tick would hold up the capture.
  void reportUnattendedFailure(const std::string& text);
  void showSilence(SilenceWatch::Change change, const LocalTime& time);
  // The frequency scales for the receiver's centre and width and the level
  // scale for its gain, when changed.
  void tuneScales();
  // The time strip for the columns the dopplergram shows.
  void showColumnTimes();
  // What the status bar says of auto-save, the peak log and lost input.
  void showUnattendedStatus();
  // The card's rate by the system clock, once the capture's clock has one.
  void showCardRate();

  const Clock& clock_;
  const LocaleTexts& locale_;
  Controls ui_;
  Receiver receiver_;
  SpectrumView spectrum_;
  DopplergramView dopplergram_;
  DisplayTick tick_;
  std::unique_ptr<ReferenceReceiver> reference_;
  // Its reading at the last column.
  std::optional<ReferenceReading> lastReference_;
  Capture capture_;
  PictureScales scales_;
  const CountedEchoes* echoMarks_ = nullptr;
  // Screen pixels per picture pixel, each way.
  int pictureScale_ = 1;
  ColourMap plotColours_ = ColourMap::Grey;
  bool utc_ = false;
  std::optional<double> minimumSnr_;
  // Which columns the Doppler window shows.
  DopplerColumns dopplerColumns_{std::nullopt, false};
  DopplerWindow* dopplerWindow_ = nullptr;

  std::optional<std::filesystem::path> settingsPath_;
  std::optional<std::filesystem::path> settingsReadPath_;
  // The settings file was there but not taken whole: kept aside at the end.
  bool settingsUnread_ = false;
  std::optional<std::int32_t> deviceOverride_;
  // The device number the settings file keeps, whatever --device chose.
  std::int32_t keptDevice_ = 0;
  // The card's name when Setup chose one in this run.
  std::optional<std::string> setupDevice_;
  SilenceWatch silence_{std::chrono::seconds(60)};
  bool unattended_ = false;
  CaptureClock* captureClock_ = nullptr;
  std::uint64_t samplesLostCounted_ = 0;
  // The capture was asked to open: while it is not, the status bar says so.
  bool inputTried_ = false;
  bool openingCapture_ = false;
  SetupDialog* setupDialog_ = nullptr;
  QStringList helpDirs_;
  MessageBoxHook messageBoxHook_;
  QDialog* helpViewer_ = nullptr;
  QFileDialog* saveDialog_ = nullptr;
  QFileDialog* plotDialog_ = nullptr;
  CapturePump* pump_ = nullptr;
  QColor centreFrequencyColour_ = Qt::black;
  RetuneHistory retunes_;
  std::chrono::steady_clock::time_point lastLossMessage_{};

  // The title's text, kept as it changes so that columns need no copy of it.
  std::string title_;
  std::string stationLines_;
  std::string stationCode_;
  std::unique_ptr<AutoSave> autoSave_;
  bool autosavePng_ = false;
  bool autosavePlots_ = false;
  GrabOptions autosaveGrabs_;
  QString autosaveFolder_;
  // Until a picture is written again: a full disk fails every picture.
  bool autosaveFailureTold_ = false;
  std::unique_ptr<PeakLog> peakLog_;
  // Until a row is written again.
  bool peakLogFailureTold_ = false;
  QString peakLogName_;
  std::string peakLogPath_;
  std::function<void(const std::string&, const std::string&)> pictureSaved_;
  QTimer* endTimer_ = nullptr;
  std::chrono::steady_clock::time_point endTime_{};
};

// An error in opening the sound card with the reasons --list-devices gives
// when it finds none, for the box a person reads.
QString WithCaptureHints(const QString& error);
