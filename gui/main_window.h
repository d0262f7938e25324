#pragma once

#include <QColor>
#include <QMainWindow>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "audio/soundcard_observer.h"
#include "display/clock.h"
#include "display/display_tick.h"
#include "display/display_window.h"
#include "display/dopplergram_view.h"
#include "display/locale_texts.h"
#include "display/spectrum_view.h"
#include "dsp/control_texts.h"
#include "dsp/receiver.h"

class AutoSave;
class CaptureClock;
class NeedleGauge;
class PeakLog;
class PictureWidget;
class QAction;
class QCheckBox;
class QDialog;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SpinButton;
class TSetupDlg;
class WaveInPump;

// The main window: the two pictures, the read-outs, the control panel and the
// menu, for the receiver it owns. It shows what the views and the tick draw
// and the texts the setters publish; its handlers check their limits and call
// the setters.
class TForm1 : public QMainWindow,
               public SetterTextSink,
               public DisplayWindow,
               public SoundcardObserver {
 public:
  static constexpr int kClientWidth = 800;
  static constexpr int kClientHeight = 480;
  static constexpr QColor kWindowColour{192, 208, 192};

  TForm1(const Clock& clock, const LocaleTexts& locale, QWidget* parent = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The settings file read by FormCreate and written by FormDestroy; none
  // (the demo and recorded inputs) leaves the user's settings alone. It is
  // read from read_from when given (see SettingsReadLocation).
  void SetSettingsFile(std::optional<std::filesystem::path> path,
                       std::optional<std::filesystem::path> read_from = std::nullopt);
  // An unattended run (a duration, auto-save or a peak log): nobody is there
  // to press OK. What happens without a person's doing (the start-up, a lost
  // device, a failed picture or log row) is told on standard error, never in
  // a box that would wait; a person's own commands still answer in boxes.
  void SetUnattended(bool unattended) { unattended_ = unattended; }
  // The window's clock when it counts the capture's samples: the ticks and
  // the samples the capture loses move it on, and each open of the capture
  // starts it again from the system clock.
  void SetCaptureClock(CaptureClock* clock);
  // The setup dialog the Setup command shows; it lives as long as the window.
  void SetSetupDialog(TSetupDlg* dialog);
  // Where Help looks for its document, in order.
  void SetHelpSearchDirs(QStringList dirs);

  // The creation steps, in their order, up to opening the capture. An error
  // in one step is reported and the remaining steps still run.
  void FormCreate();
  // After the message loop: closes the capture, frees its buffers, writes the
  // auto-save's last picture, closes the peak log and writes the settings file
  // (a failure is told on standard error).
  void FormDestroy();

  // Unattended observation. Auto-save writes a picture into folder each time
  // 792 new columns are drawn and once more when it stops; its menu item is
  // checked while it runs. The folder is not checked here.
  void StartAutoSave(const std::string& folder, bool png);
  // Writes the pending columns, if any, and ends the series.
  void StopAutoSave();
  // Adds a row to log, already opened, for each column drawn; none stops. A
  // row that cannot be written is told once and the next one tried.
  void SetPeakLog(std::unique_ptr<PeakLog> log);
  // Quits, as Quit does, once this much time has passed.
  void EndAfter(std::chrono::milliseconds duration);
  // True once a run given a duration has reached its end.
  bool EndReached() const;

  // Control panel.
  void WidthSpinUpClick();
  void WidthSpinDownClick();
  void GainspinUpClick();
  void GainspinDownClick();
  void FreqSpinUpClick();
  void FreqSpinDownClick();
  void IntervalSpinUpClick();
  void IntervalSpinDownClick();
  void PauseBtnClick();
  void PkFreqBtnClick();
  void ClearBtnClick();
  // Whether the key (a character code, 13 for Enter) goes on to the edit box.
  bool CfreqEditKeyPress(char32_t key);
  bool Edit1KeyPress(char32_t key);
  // The pointer is over the window, an edit box or a group box: the cursor
  // read-outs are greyed.
  void FormMouseMove();

  // Menu.
  void Save2Click();
  void Save1Click();
  void AutoSave1Click();
  void LogPeaks1Click();
  void Quit1Click();
  void Copy1Click();
  void Copy2Click();
  void Setup1Click();
  void Help1Click();
  void About1Click();

  // Runs a handler; an error that escapes it ends the handler and is shown
  // as the unhandled-error report, and the program carries on.
  template <class Handler>
  void Guarded(Handler&& handler) noexcept {
    try {
      handler();
    } catch (const std::exception& error) {
      ReportError(error);
    } catch (...) {
      ReportError(std::runtime_error("Unexpected error"));
    }
  }

  Receiver& Radio() { return receiver_; }
  SpectrumView& Spectrum() { return spectrum_; }
  DopplergramView& Dopplergram() { return dopplergram_; }
  DisplayTick& Tick() { return tick_; }
  QColor CfreqEditColour() const;
  QString AboutText() const;
  QDialog* HelpViewer() const { return help_viewer_; }

  // SetterTextSink
  void SetterText(SetterControl control, std::string_view text) override;
  // DisplayWindow
  void DisplayText(DisplayControl control, std::string_view text) override;
  void SetReadoutsEnabled(bool enabled) override;
  void SetGauge(int value, Rgb back_colour) override;
  bool FreezeChecked() const override;
  std::string CfreqEditText() const override;
  void Beep() override;
  void DopplergramColumnDrawn(int left, int right, bool scrolled) override;
  void PicturesChanged(bool spectrum, bool dopplergram) override;
  void DopplerColumnDrawn(const LocalTime& time) override;
  // SoundcardObserver
  void ErrorBox(const std::string& text) override;
  void SamplesLost(std::uint64_t total) override;

  // The controls, named as the program knows them.
  QLabel* Label2 = nullptr;
  QLineEdit* CfreqEdit = nullptr;
  SpinButton* FreqSpin = nullptr;
  QLabel* Label3 = nullptr;
  SpinButton* WidthSpin = nullptr;
  QLabel* Label4 = nullptr;
  SpinButton* Gainspin = nullptr;
  QLabel* Label1 = nullptr;
  SpinButton* IntervalSpin = nullptr;
  NeedleGauge* Gauge1 = nullptr;
  PictureWidget* Image2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* LevelLabel = nullptr;
  QLabel* PkFreqLbl = nullptr;
  QPushButton* PkFreqBtn = nullptr;
  QGroupBox* CursorBox = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QPushButton* ClearBtn = nullptr;
  QPushButton* PauseBtn = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* Edit1 = nullptr;
  PictureWidget* Image1 = nullptr;

  QAction* Save2 = nullptr;
  QAction* Save1 = nullptr;
  QAction* AutoSave1 = nullptr;
  QAction* LogPeaks1 = nullptr;
  QAction* Quit1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Copy2 = nullptr;
  QAction* Setup1 = nullptr;
  QAction* Help1 = nullptr;
  QAction* About1 = nullptr;

 protected:
  // The file name chosen in the save dialog, exactly as entered; empty when
  // cancelled.
  virtual QString AskSaveFileName();
  // Shows the setup dialog modally; true on OK.
  virtual bool ShowSetupDialog();
  // The folder for auto-saved pictures; empty when cancelled.
  virtual QString AskAutoSaveFolder();
  // The file the peak log is added to, exactly as entered; empty when cancelled.
  virtual QString AskPeakLogFileName();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls(QWidget* client);
  void BuildMenu();
  void ConnectHandlers();
  void SetCfreqEditColour(const QColor& colour);
  void ReportError(const std::exception& error);
  // A creation step: an error it throws is reported as a handler's is, or on
  // standard error in an unattended run; the steps after it still run.
  template <class Step>
  void CreationStep(Step&& step) noexcept;
  void ReadSettings();
  void WriteSettings();
  void RestartCaptureClock();
  void StopPeakLog();
  void ArmEndTimer();
  // Told on standard error at once and in an error box from the event loop:
  // a modal box inside the tick would hold up the capture.
  void ReportUnattendedFailure(const std::string& text);

  const Clock& clock_;
  const LocaleTexts& locale_;
  Receiver receiver_;
  SpectrumView spectrum_;
  DopplergramView dopplergram_;
  DisplayTick tick_;

  std::optional<std::filesystem::path> settings_path_;
  std::optional<std::filesystem::path> settings_read_path_;
  // The settings file was there but not taken whole: kept aside at the end.
  bool settings_unread_ = false;
  bool unattended_ = false;
  CaptureClock* capture_clock_ = nullptr;
  std::uint64_t samples_lost_counted_ = 0;
  TSetupDlg* setup_dialog_ = nullptr;
  QStringList help_dirs_;
  QDialog* help_viewer_ = nullptr;
  QFileDialog* save_dialog_ = nullptr;
  WaveInPump* pump_ = nullptr;
  QColor cfreq_colour_ = Qt::black;
  std::chrono::steady_clock::time_point last_loss_message_{};

  // Edit1's text, kept as it changes so that columns need no copy of it.
  std::string title_;
  std::unique_ptr<AutoSave> auto_save_;
  bool autosave_png_ = false;
  QString autosave_folder_;
  // Until a picture is written again: a full disk fails every picture.
  bool autosave_failure_told_ = false;
  std::unique_ptr<PeakLog> peak_log_;
  // Until a row is written again.
  bool peak_log_failure_told_ = false;
  QString peak_log_name_;
  QTimer* end_timer_ = nullptr;
  std::chrono::steady_clock::time_point end_time_{};
};

// The folders where Help looks for its document: beside the program, the
// installed data folder, and the source tree the program was built from.
QStringList HelpSearchDirs();
inline constexpr const char* kHelpDocumentName = "vennoscope-help.html";
// The document's path in the first folder that has it; empty when none has.
QString FindHelpDocument(const QStringList& dirs);
