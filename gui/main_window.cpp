#include "gui/main_window.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "audio/soundcard.h"
#include "audio/wave_format.h"
#include "audio/wave_headers.h"
#include "display/auto_save.h"
#include "display/peak_log.h"
#include "dsp/number_text.h"
#include "dsp/quoted_name.h"
#include "gui/error_report.h"
#include "gui/needle_gauge.h"
#include "gui/picture_widget.h"
#include "gui/settings_file.h"
#include "gui/setup_dialog.h"
#include "gui/spin_button.h"
#include "gui/wave_in_pump.h"
#include "picture/picture_file.h"

namespace {

constexpr Extended kHighestCentreFreq = 4000;
constexpr Extended kHighestGain = 9;
constexpr Extended kLowestGain = -6;
constexpr std::uint32_t kLongestInterval = 32768;
constexpr char32_t kEnter = 13;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Pixel sizes, so that the layout is the same at any screen resolution.
QFont PanelFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

QFont TitleFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  return font;
}

// The centre-frequency box keeps the caret where the user left it: entering
// it, also by Tab, selects nothing.
class EntryEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    deselect();
  }
};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment,
                  int x, int y, int width, int height) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setGeometry(x, y, width, height);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        int x, int y, int width, int height) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  button->setGeometry(x, y, width, height);
  return button;
}

SpinButton* MakeSpin(QWidget* parent, const char* name, int x, int y) {
  auto* spin = new SpinButton(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setGeometry(x, y, 20, 25);
  return spin;
}

}  // namespace

TForm1::TForm1(const Clock& clock, const LocaleTexts& locale, QWidget* parent)
    : QMainWindow(parent),
      clock_(clock),
      locale_(locale),
      spectrum_(receiver_, *this),
      dopplergram_(receiver_, *this, clock, locale),
      tick_(receiver_, spectrum_, dopplergram_, *this, clock, locale),
      help_dirs_(HelpSearchDirs()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kApplicationTitle));

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setFixedSize(kClientWidth, kClientHeight);
  client->setFont(PanelFont());
  QPalette colours = client->palette();
  colours.setColor(QPalette::Window, kWindowColour);
  client->setPalette(colours);
  client->setAutoFillBackground(true);
  setCentralWidget(client);

  BuildControls(client);
  BuildMenu();
  ConnectHandlers();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(112, 200);
  CfreqEdit->setFocus();

  pump_ = new WaveInPump(receiver_, this);
  receiver_.SetSetterTextSink(this);
  SetSoundcardObserver(this);
}

TForm1::~TForm1() {
  SetSoundcardObserver(nullptr);
}

void TForm1::BuildControls(QWidget* client) {
  const Qt::Alignment right = Qt::AlignRight;

  Label2 = MakeLabel(client, "Label2", QStringLiteral("Centre Frequency Hz"), Qt::AlignHCenter, 72,
                     17, 136, 16);
  CfreqEdit = new EntryEdit(QStringLiteral("1000.0"), client);
  CfreqEdit->setObjectName(QStringLiteral("CfreqEdit"));
  CfreqEdit->setToolTip(QStringLiteral("ENTER key updates frequency"));
  CfreqEdit->setGeometry(217, 13, 73, 24);
  FreqSpin = MakeSpin(client, "FreqSpin", 290, 13);
  FreqSpin->setToolTip(QStringLiteral("+/- ScanWidth/10"));

  Label3 = MakeLabel(client, "Label3", QString(), right, 110, 49, 171, 16);
  WidthSpin = MakeSpin(client, "WidthSpin", 290, 45);
  Label4 = MakeLabel(client, "Label4", QString(), right, 125, 81, 156, 16);
  Gainspin = MakeSpin(client, "Gainspin", 290, 77);
  Label1 = MakeLabel(client, "Label1", QString(), right, 72, 114, 209, 16);
  IntervalSpin = MakeSpin(client, "IntervalSpin", 290, 109);

  Gauge1 = new NeedleGauge(client);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setGeometry(40, 61, 80, 40);

  Image2 = new PictureWidget(spectrum_.Picture(), client);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(335, 0, 205, 166);
  Image2->setCursor(Qt::CrossCursor);
  Image2->setToolTip(QStringLiteral("Click to Set CentreFreq"));

  CheckBox1 = new QCheckBox(QStringLiteral("Freeze"), client);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(540, 67, 71, 17);

  GroupBox1 = new QGroupBox(QStringLiteral("Peak"), client);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(642, 0, 82, 97);
  LevelLabel = MakeLabel(GroupBox1, "LevelLabel", QString(), right, 2, 20, 76, 16);
  LevelLabel->setToolTip(QStringLiteral("Peak signal level"));
  PkFreqLbl = MakeLabel(GroupBox1, "PkFreqLbl", QString(), right, 2, 40, 76, 16);
  PkFreqLbl->setToolTip(QStringLiteral("Peak signal freq"));
  // These two change with every tick: opaque, they repaint alone instead of
  // with the group box and its frame behind them.
  for (QLabel* label : {LevelLabel, PkFreqLbl}) label->setAutoFillBackground(true);
  PkFreqBtn = MakeButton(GroupBox1, "PkFreqBtn", QStringLiteral("Centre"),
                         QStringLiteral("Move peak to centre"), 16, 65, 52, 24);

  CursorBox = new QGroupBox(QStringLiteral("Cursor"), client);
  CursorBox->setObjectName(QStringLiteral("CursorBox"));
  CursorBox->setGeometry(643, 98, 81, 67);
  Label7 = MakeLabel(CursorBox, "Label7", QString(), right, 3, 20, 76, 16);
  Label7->setEnabled(false);
  Label8 = MakeLabel(CursorBox, "Label8", QString(), right, 2, 40, 76, 16);
  Label8->setEnabled(false);

  ClearBtn = MakeButton(client, "ClearBtn", QStringLiteral("Clear"),
                        QStringLiteral("Erase Dopplergram"), 1, 162, 76, 30);
  PauseBtn = MakeButton(client, "PauseBtn", QStringLiteral("Pause"),
                        QStringLiteral("Pause/resume Dopplergram"), 77, 162, 73, 30);

  Label5 = MakeLabel(client, "Label5", QStringLiteral("Comments"), right, 166, 170, 69, 16);
  Edit1 = new QLineEdit(client);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setFont(TitleFont());
  Edit1->setMaxLength(255);
  Edit1->setToolTip(QStringLiteral("Enter dopplergram title for File Save"));
  Edit1->setGeometry(248, 168, 538, 21);

  Image1 = new PictureWidget(dopplergram_.Picture(), client);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 197, 792, 237);
  Image1->setCursor(Qt::CrossCursor);

  // The moves that grey the cursor read-outs: over the window itself, the
  // two edit boxes and the two group boxes (not over their labels).
  for (QWidget* watched : {client, static_cast<QWidget*>(CfreqEdit), static_cast<QWidget*>(Edit1),
                           static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(CursorBox)}) {
    watched->setMouseTracking(true);
    watched->installEventFilter(this);
  }
}

void TForm1::BuildMenu() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("File1"));
  Save2 = file->addAction(QStringLiteral("Save Spectrum"));
  Save1 = file->addAction(QStringLiteral("Save Dopplergram"));
  AutoSave1 = file->addAction(QStringLiteral("Auto-save Dopplergram"));
  AutoSave1->setCheckable(true);
  LogPeaks1 = file->addAction(QStringLiteral("Log Peaks..."));
  LogPeaks1->setCheckable(true);
  Quit1 = file->addAction(QStringLiteral("Quit"));
  QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
  edit->setObjectName(QStringLiteral("MEdit"));
  Copy1 = edit->addAction(QStringLiteral("Copy Spectrum"));
  Copy2 = edit->addAction(QStringLiteral("Copy Dopplergram"));
  Setup1 = bar->addAction(QStringLiteral("Setup"));
  Help1 = bar->addAction(QStringLiteral("Help"));
  About1 = bar->addAction(QStringLiteral("&About"));
}

void TForm1::ConnectHandlers() {
  const auto on = [this](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { Guarded([&] { (this->*handler)(); }); });
  };
  on(Save2, &TForm1::Save2Click);
  on(Save1, &TForm1::Save1Click);
  on(AutoSave1, &TForm1::AutoSave1Click);
  on(LogPeaks1, &TForm1::LogPeaks1Click);
  on(Quit1, &TForm1::Quit1Click);
  on(Copy1, &TForm1::Copy1Click);
  on(Copy2, &TForm1::Copy2Click);
  on(Setup1, &TForm1::Setup1Click);
  on(Help1, &TForm1::Help1Click);
  on(About1, &TForm1::About1Click);

  const auto click = [this](QPushButton* button, void (TForm1::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { Guarded([&] { (this->*handler)(); }); });
  };
  click(PauseBtn, &TForm1::PauseBtnClick);
  click(PkFreqBtn, &TForm1::PkFreqBtnClick);
  click(ClearBtn, &TForm1::ClearBtnClick);
  connect(Edit1, &QLineEdit::textChanged, this,
          [this](const QString& text) { title_ = text.toStdString(); });

  const auto spin = [this](SpinButton* button, void (TForm1::*up)(), void (TForm1::*down)()) {
    button->on_up_click = [this, up] { Guarded([&] { (this->*up)(); }); };
    button->on_down_click = [this, down] { Guarded([&] { (this->*down)(); }); };
  };
  spin(FreqSpin, &TForm1::FreqSpinUpClick, &TForm1::FreqSpinDownClick);
  spin(WidthSpin, &TForm1::WidthSpinUpClick, &TForm1::WidthSpinDownClick);
  spin(Gainspin, &TForm1::GainspinUpClick, &TForm1::GainspinDownClick);
  spin(IntervalSpin, &TForm1::IntervalSpinUpClick, &TForm1::IntervalSpinDownClick);

  Image2->on_mouse_down = [this](int x, int y) {
    Guarded([&] { spectrum_.Image2MouseDown(x, y); });
  };
  Image2->on_mouse_move = [this](int x, int y) {
    Guarded([&] { spectrum_.Image2MouseMove(x, y); });
  };
  Image1->on_mouse_down = [this](int x, int y) {
    Guarded([&] { dopplergram_.Image1MouseDown(x, y); });
  };
  Image1->on_mouse_move = [this](int x, int y) {
    Guarded([&] { dopplergram_.Image1MouseMove(x, y); });
  };
}

void TForm1::SetSettingsFile(std::optional<std::filesystem::path> path,
                             std::optional<std::filesystem::path> read_from) {
  settings_path_ = std::move(path);
  settings_read_path_ = read_from ? std::move(read_from) : settings_path_;
}

void TForm1::SetCaptureClock(CaptureClock* clock) {
  capture_clock_ = clock;
  tick_.SetCaptureClock(clock);
}

void TForm1::RestartCaptureClock() {
  // The capture opens now: its samples are counted from here. Those of the
  // capture before, delivered by now, kept their own times.
  if (capture_clock_ != nullptr) capture_clock_->Restart();
}

void TForm1::SetSetupDialog(TSetupDlg* dialog) {
  setup_dialog_ = dialog;
}

void TForm1::SetHelpSearchDirs(QStringList dirs) {
  help_dirs_ = std::move(dirs);
}

void TForm1::FormCreate() {
  receiver_.SetDecimalSeparator(locale_.DecimalSeparator());

  AllocateCaptureBuffers();
  dopplergram_.StartupClear();
  spectrum_.Picture().SetBrushColor(kWhite);
  spectrum_.Picture().FillRect(0, 0, spectrum_.Picture().Width(), spectrum_.Picture().Height());
  receiver_.SetSampleRate(8000);
  receiver_.SetDeviceIndex(0);
  // A settings line that does not convert is reported; the receiver must
  // still be set up by the steps after it.
  CreationStep([this] { ReadSettings(); });
  FillWaveFormat();
  dopplergram_.SetLastColumnTime(TimeOfDay(clock_.Now()));
  receiver_.SetStartControls();
  dopplergram_.SetColumnX(0);
  tick_.Install();
  PicturesChanged(true, true);
  RestartCaptureClock();
  CreationStep([this] { OpenSoundcard(receiver_.DeviceIndex(), receiver_.SampleRate()); });
}

template <class Step>
void TForm1::CreationStep(Step&& step) noexcept {
  if (!unattended_) {
    Guarded(step);
    return;
  }
  try {
    step();
  } catch (const std::exception& error) {
    std::cerr << kApplicationTitle << ": " << WithFullStop(FromUtf8(error.what())).toStdString()
              << '\n';
  } catch (...) {
    std::cerr << kApplicationTitle << ": Unexpected error.\n";
  }
}

void TForm1::ReadSettings() {
  if (!settings_read_path_) return;
  settings_unread_ = true;
  std::string problem;
  const SettingsFileState state = ReadSettingsFile(*settings_read_path_, receiver_, problem);
  settings_unread_ = state == SettingsFileState::NotRead;
  if (!problem.empty())
    std::cerr << kApplicationTitle << ": " << problem << "; the default settings are used.\n";
}

void TForm1::FormDestroy() {
  CloseSoundcard();
  FreeCaptureBuffers();
  if (end_timer_ != nullptr) end_timer_->stop();
  StopAutoSave();
  StopPeakLog();
  WriteSettings();
}

void TForm1::WriteSettings() {
  if (!settings_path_) return;
  // What could not be read may hold a calibration typed by hand.
  if (settings_unread_ && settings_read_path_ == settings_path_) {
    std::string kept_as;
    if (const std::optional<std::string> failure =
            KeepUnreadSettingsFile(*settings_path_, kept_as)) {
      std::cerr << kApplicationTitle << ": " << *failure << "; it is left as it is.\n";
      return;
    }
    if (!kept_as.empty()) {
      std::cerr << kApplicationTitle << ": " << QuotedName(settings_path_->string())
                << " could not be read; it is kept as " << QuotedName(kept_as) << ".\n";
    }
  }
  if (const std::optional<std::string> failure = WriteSettingsFile(*settings_path_, receiver_)) {
    std::cerr << kApplicationTitle << ": " << *failure << "; the sample rate "
              << FormatGeneral(receiver_.SampleRate()) << " Hz and the device number "
              << receiver_.DeviceIndex() << " were not kept.\n";
  }
}

void TForm1::WidthSpinUpClick() {
  if (receiver_.ScanMode() > 0) receiver_.SetScanWidth(std::uint8_t(receiver_.ScanMode() - 1));
}

void TForm1::WidthSpinDownClick() {
  if (receiver_.ScanMode() < kScanModes - 1)
    receiver_.SetScanWidth(std::uint8_t(receiver_.ScanMode() + 1));
}

void TForm1::GainspinUpClick() {
  if (receiver_.Gain() < kHighestGain)
    receiver_.SetGain(receiver_.Gain() + 1);
  else
    Beep();
}

void TForm1::GainspinDownClick() {
  if (receiver_.Gain() > kLowestGain)
    receiver_.SetGain(receiver_.Gain() - 1);
  else
    Beep();
}

// Both frequency spins test the value before the step, so one step may pass
// the limit; the next one in that direction is refused.
void TForm1::FreqSpinUpClick() {
  Receiver& r = receiver_;
  if (r.CentreFreq() < kHighestCentreFreq) r.SetCentreFreq(r.CentreFreq() + r.OutputRate() / 12.5L);
}

void TForm1::FreqSpinDownClick() {
  Receiver& r = receiver_;
  if (r.CentreFreq() > 0) r.SetCentreFreq(r.CentreFreq() - r.OutputRate() / 12.5L);
}

void TForm1::IntervalSpinUpClick() {
  if (receiver_.Interval() < kLongestInterval)
    receiver_.SetInterval(receiver_.Interval() * 2);
  else
    Beep();
}

void TForm1::IntervalSpinDownClick() {
  if (receiver_.Interval() > 1)
    receiver_.SetInterval(receiver_.Interval() / 2);
  else
    Beep();
}

void TForm1::PauseBtnClick() {
  receiver_.SetPause(!receiver_.Paused());
}

void TForm1::PkFreqBtnClick() {
  receiver_.SetCentreFreq(spectrum_.PeakFreq());
}

void TForm1::ClearBtnClick() {
  dopplergram_.ClearBtnClick();
  PicturesChanged(false, true);
}

bool TForm1::CfreqEditKeyPress(char32_t key) {
  if (key != kEnter) {
    // Red until Enter puts the text in force.
    SetCfreqEditColour(Qt::red);
    return true;
  }
  // Typed with a point whatever the locale, as the frequency is always read.
  const std::optional<Extended> value = ParseFloat(CfreqEdit->text().toStdString(), ".", false);
  if (value && *value > 0 && *value < kHighestCentreFreq) {
    receiver_.SetCentreFreq(*value);
    SetCfreqEditColour(Qt::black);
  } else {
    CfreqEdit->setText(
        FromUtf8(FormatFixed(receiver_.CentreFreq(), 2, receiver_.DecimalSeparator())));
    Beep();
  }
  return false;
}

bool TForm1::Edit1KeyPress(char32_t key) {
  return dopplergram_.Edit1KeyPress(Edit1->text().toStdString(), key);
}

void TForm1::FormMouseMove() {
  SetReadoutsEnabled(false);
}

void TForm1::Save2Click() {
  const QString name = AskSaveFileName();
  if (name.isEmpty()) return;
  const std::optional<std::string> failure =
      spectrum_.Save2Click(QFile::encodeName(name).toStdString());
  PicturesChanged(true, false);
  if (failure) throw std::runtime_error(*failure);
}

void TForm1::Save1Click() {
  const QString name = AskSaveFileName();
  if (name.isEmpty()) return;
  const std::optional<std::string> failure =
      dopplergram_.Save1Click(QFile::encodeName(name).toStdString(), Edit1->text().toStdString());
  PicturesChanged(false, true);
  if (failure) throw std::runtime_error(*failure);
}

void TForm1::AutoSave1Click() {
  // The check mark shows whether a series runs, whatever the click did to it.
  AutoSave1->setChecked(auto_save_ != nullptr);
  if (auto_save_) {
    StopAutoSave();
    return;
  }
  const QString folder = AskAutoSaveFolder();
  if (folder.isEmpty()) return;
  const std::string path = QFile::encodeName(folder).toStdString();
  if (const std::optional<std::string> problem = AutoSaveFolderProblem(path)) {
    ::ErrorBox(this, FromUtf8(*problem + "."));
    return;
  }
  StartAutoSave(path, autosave_png_);
}

void TForm1::StartAutoSave(const std::string& folder, bool png) {
  StopAutoSave();
  autosave_png_ = png;
  autosave_folder_ = QFile::decodeName(folder.c_str());
  autosave_failure_told_ = false;
  auto_save_ = std::make_unique<AutoSave>(folder, png, receiver_, dopplergram_, *this, locale_);
  AutoSave1->setChecked(true);
}

void TForm1::StopAutoSave() {
  AutoSave1->setChecked(false);
  if (!auto_save_) return;
  const std::unique_ptr<AutoSave> series = std::move(auto_save_);
  const std::optional<std::string> failure = series->Finish(title_);
  if (failure && !autosave_failure_told_) ReportUnattendedFailure(*failure + ".");
}

void TForm1::LogPeaks1Click() {
  LogPeaks1->setChecked(peak_log_ != nullptr);
  if (peak_log_) {
    StopPeakLog();
    return;
  }
  const QString name = AskPeakLogFileName();
  if (name.isEmpty()) return;
  const std::string path = QFile::encodeName(name).toStdString();
  auto log = std::make_unique<PeakLog>();
  std::string error;
  if (!log->Append(path, error)) {
    ::ErrorBox(this, FromUtf8(error + "."));
    return;
  }
  // A header that could not be written: nothing after it would be either.
  if (!log->Failure().empty()) {
    ::ErrorBox(this, FromUtf8(log->Failure() + "."));
    return;
  }
  peak_log_name_ = name;
  SetPeakLog(std::move(log));
}

void TForm1::SetPeakLog(std::unique_ptr<PeakLog> log) {
  StopPeakLog();
  peak_log_ = std::move(log);
  peak_log_failure_told_ = false;
  LogPeaks1->setChecked(peak_log_ != nullptr);
}

void TForm1::StopPeakLog() {
  LogPeaks1->setChecked(false);
  if (!peak_log_) return;
  std::string error;
  if (!peak_log_->Close(error) && !peak_log_failure_told_) ReportUnattendedFailure(error + ".");
  peak_log_.reset();
}

void TForm1::DopplerColumnDrawn(const LocalTime& time) {
  if (peak_log_) {
    // A row that cannot be written (a full disk) is lost alone; the next is
    // tried, and a failure is news again once a row has gone through.
    if (peak_log_->Row(ColumnEntry(time, receiver_, spectrum_))) {
      peak_log_failure_told_ = false;
    } else if (!peak_log_failure_told_) {
      peak_log_failure_told_ = true;
      ReportUnattendedFailure(peak_log_->Failure() +
                              ". Rows are lost until the log can be written again.");
    }
  }
  if (auto_save_) {
    const int written = auto_save_->PicturesWritten();
    if (const std::optional<std::string> failure = auto_save_->ColumnDrawn(time, title_)) {
      if (!autosave_failure_told_) {
        autosave_failure_told_ = true;
        ReportUnattendedFailure(*failure + ". Auto-save goes on with the next picture.");
      }
    } else if (auto_save_->PicturesWritten() != written) {
      autosave_failure_told_ = false;
    }
  }
}

void TForm1::ReportUnattendedFailure(const std::string& text) {
  std::cerr << kApplicationTitle << ": " << text << '\n';
  if (unattended_) return;
  QTimer::singleShot(0, this, [this, message = FromUtf8(text)] { ::ErrorBox(this, message); });
}

void TForm1::EndAfter(std::chrono::milliseconds duration) {
  end_time_ = std::chrono::steady_clock::now() + duration;
  if (end_timer_ == nullptr) {
    end_timer_ = new QTimer(this);
    end_timer_->setSingleShot(true);
    end_timer_->setTimerType(Qt::PreciseTimer);
    connect(end_timer_, &QTimer::timeout, this, [this] {
      // exit, not quit: quit does nothing before the main loop has started,
      // and the end may come while a start-up report waits for its OK.
      if (std::chrono::steady_clock::now() >= end_time_)
        QCoreApplication::exit(0);
      else
        ArmEndTimer();
    });
  }
  ArmEndTimer();
}

bool TForm1::EndReached() const {
  return end_timer_ != nullptr && std::chrono::steady_clock::now() >= end_time_;
}

void TForm1::ArmEndTimer() {
  using namespace std::chrono;
  const std::int64_t left = ceil<milliseconds>(end_time_ - steady_clock::now()).count();
  // A timer's interval is an int of milliseconds, 24.8 days; a longer run
  // waits again from there.
  end_timer_->start(int(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max())));
}

void TForm1::Quit1Click() {
  QCoreApplication::quit();
}

void TForm1::Copy1Click() {
  QGuiApplication::clipboard()->setImage(ToQImage(spectrum_.Picture()));
}

void TForm1::Copy2Click() {
  QGuiApplication::clipboard()->setImage(ToQImage(dopplergram_.Picture()));
}

void TForm1::Setup1Click() {
  if (setup_dialog_ == nullptr) return;
  CloseSoundcard();
  Receiver& r = receiver_;
  setup_dialog_->Edit1->setText(FromUtf8(FormatGeneral(r.SampleRate(), r.DecimalSeparator())));
  setup_dialog_->SetupDeviceIndex = r.DeviceIndex();
  if (ShowSetupDialog()) {
    // A rate that does not convert ends the command here: the old values
    // stay and the capture stays closed until the next Setup. A rate no card
    // runs at is refused the same way, but the capture goes on as before.
    try {
      r.SetSampleRate(TextToSampleRate(setup_dialog_->Edit1->text().toStdString(),
                                       r.DecimalSeparator(), r.SampleRate()));
    } catch (const SampleRateRefused&) {
      RestartCaptureClock();
      Guarded([&r] { OpenSoundcard(r.DeviceIndex(), r.SampleRate()); });
      throw;
    }
    r.SetDeviceIndex(setup_dialog_->SetupDeviceIndex);
  }
  RestartCaptureClock();
  OpenSoundcard(r.DeviceIndex(), r.SampleRate());
}

void TForm1::Help1Click() {
  const QString document = FindHelpDocument(help_dirs_);
  if (document.isEmpty()) {
    ::ErrorBox(this, QStringLiteral("There is no Help available"));
    return;
  }
  if (help_viewer_ == nullptr) {
    help_viewer_ = new QDialog(this, Qt::Window);
    help_viewer_->setObjectName(QStringLiteral("HelpViewer"));
    help_viewer_->setWindowTitle(QStringLiteral("Vennoscope Help"));
    help_viewer_->resize(640, 600);
    auto* browser = new QTextBrowser(help_viewer_);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(help_viewer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
  }
  auto* browser = help_viewer_->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  browser->setSource(QUrl::fromLocalFile(document));
  browser->scrollToAnchor(QStringLiteral("contents"));
  help_viewer_->show();
  help_viewer_->raise();
  help_viewer_->activateWindow();
}

QString TForm1::AboutText() const {
  return QStringLiteral(
      "Dopplergrams on the Soundcard. Version 0.3\n"
      "Author: The Vennoscope developers\n"
      "Contact: the Vennoscope project's issue tracker\n"
      "Released: 17 December 2026\n"
      "Free to use, copy and change. It comes with no warranty of any kind.");
}

void TForm1::About1Click() {
  InformationBox(this, AboutText());
}

QColor TForm1::CfreqEditColour() const {
  return cfreq_colour_;
}

void TForm1::SetCfreqEditColour(const QColor& colour) {
  if (colour == cfreq_colour_) return;
  cfreq_colour_ = colour;
  QPalette colours = CfreqEdit->palette();
  colours.setColor(QPalette::Text, colour);
  CfreqEdit->setPalette(colours);
}

void TForm1::ReportError(const std::exception& error) {
  ReportUnhandledError(this, error);
}

void TForm1::SetterText(SetterControl control, std::string_view text) {
  const QString shown = FromUtf8(text);
  switch (control) {
    case SetterControl::CfreqEdit:
      CfreqEdit->setText(shown);
      break;
    case SetterControl::Label1:
      Label1->setText(shown);
      break;
    case SetterControl::Label3:
      Label3->setText(shown);
      break;
    case SetterControl::Label4:
      Label4->setText(shown);
      break;
    case SetterControl::PauseBtn:
      PauseBtn->setText(shown);
      break;
  }
}

void TForm1::DisplayText(DisplayControl control, std::string_view text) {
  const QString shown = FromUtf8(text);
  switch (control) {
    case DisplayControl::Caption:
      setWindowTitle(shown);
      break;
    case DisplayControl::LevelLabel:
      LevelLabel->setText(shown);
      break;
    case DisplayControl::PkFreqLbl:
      PkFreqLbl->setText(shown);
      break;
    case DisplayControl::Label7:
      Label7->setText(shown);
      break;
    case DisplayControl::Label8:
      Label8->setText(shown);
      break;
  }
}

void TForm1::SetReadoutsEnabled(bool enabled) {
  Label7->setEnabled(enabled);
  Label8->setEnabled(enabled);
}

void TForm1::SetGauge(int value, Rgb back_colour) {
  Gauge1->SetValue(value);
  Gauge1->SetBackColor(
      QColor(int(back_colour >> 16 & 0xFF), int(back_colour >> 8 & 0xFF), int(back_colour & 0xFF)));
}

bool TForm1::FreezeChecked() const {
  return CheckBox1->isChecked();
}

std::string TForm1::CfreqEditText() const {
  return CfreqEdit->text().toStdString();
}

void TForm1::Beep() {
  QApplication::beep();
}

void TForm1::DopplergramColumnDrawn(int left, int right, bool scrolled) {
  Image1->ColumnsChanged(left, right, scrolled);
}

void TForm1::PicturesChanged(bool spectrum, bool dopplergram) {
  if (spectrum) Image2->Changed();
  if (dopplergram) Image1->Changed();
}

void TForm1::ErrorBox(const std::string& text) {
  if (unattended_) {
    std::cerr << kApplicationTitle << ": " << text << '\n';
    return;
  }
  ::ErrorBox(this, FromUtf8(text));
}

void TForm1::SamplesLost(std::uint64_t total) {
  // Lost samples were taken all the same: the time of the next ones counts them.
  if (capture_clock_ != nullptr && total > samples_lost_counted_)
    capture_clock_->SamplesPassed(std::int64_t(total - samples_lost_counted_), receiver_.SampleRate());
  samples_lost_counted_ = total;
  const QString text = QStringLiteral("%1 input samples lost: the program fell behind the input")
                           .arg(QString::number(total));
  Gauge1->setToolTip(text);
  // The count can grow with every buffer; say it at most every ten seconds.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_loss_message_ < std::chrono::seconds(10)) return;
  last_loss_message_ = now;
  std::cerr << kApplicationTitle << ": " << text.toStdString() << '\n';
}

QString TForm1::AskSaveFileName() {
  if (save_dialog_ == nullptr) {
    save_dialog_ = new QFileDialog(this, QStringLiteral("Save Dopplergram"));
    save_dialog_->setAcceptMode(QFileDialog::AcceptSave);
    save_dialog_->setFileMode(QFileDialog::AnyFile);
    // The name's extension, not the filter, chooses the format.
    save_dialog_->setNameFilters(
        {QStringLiteral("bitmap (*.bmp)"), QStringLiteral("PNG image (*.png)")});
    // An existing file is replaced without a question, as the name entered is used as it stands.
    save_dialog_->setOption(QFileDialog::DontConfirmOverwrite);
  }
  if (save_dialog_->exec() != QDialog::Accepted) return {};
  const QStringList chosen = save_dialog_->selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

bool TForm1::ShowSetupDialog() {
  return setup_dialog_->exec() == QDialog::Accepted;
}

QString TForm1::AskAutoSaveFolder() {
  return QFileDialog::getExistingDirectory(this, QStringLiteral("Auto-save Dopplergram"),
                                           autosave_folder_);
}

QString TForm1::AskPeakLogFileName() {
  QFileDialog dialog(this, QStringLiteral("Log Peaks"), peak_log_name_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({QStringLiteral("CSV file (*.csv)"), QStringLiteral("All files (*)")});
  // Rows are added to an existing log, never replacing it: nothing to confirm.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == CfreqEdit || watched == Edit1)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    char32_t code = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      code = kEnter;
    } else if (!key->text().isEmpty()) {
      code = key->text().toUcs4().front();
    } else {
      // Keys that type nothing (arrows, Shift) are the edit box's own business.
      return false;
    }
    bool pass = true;
    Guarded([&] { pass = watched == CfreqEdit ? CfreqEditKeyPress(code) : Edit1KeyPress(code); });
    return !pass;
  }
  if (event->type() == QEvent::MouseMove &&
      (watched == centralWidget() || watched == CfreqEdit || watched == Edit1 ||
       watched == GroupBox1 || watched == CursorBox))
    Guarded([this] { FormMouseMove(); });
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  QCoreApplication::quit();
}

QStringList HelpSearchDirs() {
  const QString program = QCoreApplication::applicationDirPath();
  QStringList dirs = {program + QStringLiteral("/help"), program,
                      program + QStringLiteral("/../share/vennoscope/help")};
#ifdef VENNO_HELP_INSTALL_DIR
  dirs.append(QStringLiteral(VENNO_HELP_INSTALL_DIR));
#endif
#ifdef VENNO_HELP_SOURCE_DIR
  dirs.append(QStringLiteral(VENNO_HELP_SOURCE_DIR));
#endif
  return dirs;
}

QString FindHelpDocument(const QStringList& dirs) {
  for (const QString& dir : dirs) {
    const QFileInfo document(QDir(dir), QString::fromLatin1(kHelpDocumentName));
    if (document.isFile() && document.isReadable()) return document.canonicalFilePath();
  }
  return {};
}
