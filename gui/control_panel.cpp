// The control panel: the spin arrows, the two entry boxes' keys, pause, clear
// and centre on the peak. Each handler checks its limits and calls a setter.
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <optional>

#include "dsp/number_text.h"
#include "gui/main_window.h"
#include "gui/utf8_text.h"

namespace {

constexpr Extended kHighestCentreFreq = 4000;
constexpr Extended kHighestGain = 9;
constexpr Extended kLowestGain = -6;
constexpr std::uint32_t kLongestInterval = 32768;
constexpr char32_t kEnter = 13;
constexpr int kRetuneMessageMs = 6000;

}  // namespace

void MainWindow::widenScan() {
  if (receiver_.ScanMode() > 0)
    retune([this] { receiver_.SetScanWidth(std::uint8_t(receiver_.ScanMode() - 1)); });
}

void MainWindow::narrowScan() {
  if (receiver_.ScanMode() < kScanModes - 1)
    retune([this] { receiver_.SetScanWidth(std::uint8_t(receiver_.ScanMode() + 1)); });
}

void MainWindow::raiseGain() {
  if (receiver_.Gain() < kHighestGain)
    receiver_.SetGain(receiver_.Gain() + 1);
  else
    Beep();
}

void MainWindow::lowerGain() {
  if (receiver_.Gain() > kLowestGain)
    receiver_.SetGain(receiver_.Gain() - 1);
  else
    Beep();
}

// Both frequency spins test the value before the step, so one step may pass
// the limit; the next one in that direction is refused.
void MainWindow::raiseCentreFrequency() {
  Receiver& r = receiver_;
  if (r.CentreFreq() < kHighestCentreFreq)
    retune([&r] { r.SetCentreFreq(r.CentreFreq() + r.OutputRate() / 12.5L); });
}

void MainWindow::lowerCentreFrequency() {
  Receiver& r = receiver_;
  if (r.CentreFreq() > 0) retune([&r] { r.SetCentreFreq(r.CentreFreq() - r.OutputRate() / 12.5L); });
}

void MainWindow::lengthenInterval() {
  if (receiver_.Interval() < kLongestInterval)
    receiver_.SetInterval(receiver_.Interval() * 2);
  else
    Beep();
}

void MainWindow::shortenInterval() {
  if (receiver_.Interval() > 1)
    receiver_.SetInterval(receiver_.Interval() / 2);
  else
    Beep();
}

void MainWindow::togglePause() {
  receiver_.SetPause(!receiver_.Paused());
}

void MainWindow::centrePeak() {
  retune([this] { receiver_.SetCentreFreq(spectrum_.PeakFreq()); }, true);
}

void MainWindow::tuneAtSpectrum(int x, int y) {
  retune([&] { spectrum_.TuneAt(x, y); }, true);
}

void MainWindow::tuneAtDopplergram(int x, int y) {
  retune([&] { dopplergram_.TuneAt(x, y); }, true);
}

void MainWindow::retune(const std::function<void()>& change, bool announced) {
  const RetuneHistory::Entry before = RetuneHistory::Of(receiver_);
  change();
  retunes_.Retuned(before, RetuneHistory::Of(receiver_));
  ui_.undoRetuneAction->setEnabled(!retunes_.Empty());
  if (announced && before.centre != receiver_.CentreFreq()) {
    statusBar()->showMessage(QStringLiteral("Retuned to %1 Hz (Ctrl+Z to undo)")
                                 .arg(ui_.centreFrequencyEdit->text()),
                             kRetuneMessageMs);
  }
}

void MainWindow::undoRetune() {
  const std::optional<RetuneHistory::Entry> previous = retunes_.Take();
  ui_.undoRetuneAction->setEnabled(!retunes_.Empty());
  if (!previous) return;
  ApplyRetune(receiver_, *previous);
  setCentreFrequencyColour(Qt::black);
  statusBar()->showMessage(
      QStringLiteral("Back to %1 Hz").arg(ui_.centreFrequencyEdit->text()), kRetuneMessageMs);
}

void MainWindow::clearDopplergram() {
  dopplergram_.Clear();
  PicturesChanged(false, true);
  showColumnTimes();
}

bool MainWindow::centreFrequencyKey(char32_t key) {
  if (key != kEnter) {
    // Red until Enter puts the text in force.
    setCentreFrequencyColour(Qt::red);
    return true;
  }
  // Typed with a point whatever the locale, as the frequency is always read.
  const std::optional<Extended> value =
      ParseFloat(ui_.centreFrequencyEdit->text().toStdString(), ".", false);
  if (value && *value > 0 && *value < kHighestCentreFreq) {
    retune([&] { receiver_.SetCentreFreq(*value); });
    setCentreFrequencyColour(Qt::black);
  } else {
    ui_.centreFrequencyEdit->setText(
        FromUtf8(FormatFixed(receiver_.CentreFreq(), 2, receiver_.DecimalSeparator())));
    Beep();
  }
  return false;
}

bool MainWindow::titleKey(char32_t key) {
  return dopplergram_.AcceptsTitleKey(ui_.titleEdit->text().toStdString(), key);
}

void MainWindow::greyCursorReadouts() {
  SetReadoutsEnabled(false);
}

QColor MainWindow::centreFrequencyColour() const {
  return centreFrequencyColour_;
}

void MainWindow::setCentreFrequencyColour(const QColor& colour) {
  if (colour == centreFrequencyColour_) return;
  centreFrequencyColour_ = colour;
  QPalette colours = ui_.centreFrequencyEdit->palette();
  colours.setColor(QPalette::Text, colour);
  ui_.centreFrequencyEdit->setPalette(colours);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      (watched == ui_.centreFrequencyEdit || watched == ui_.titleEdit)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    char32_t code = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      code = kEnter;
    } else if (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
      // A mnemonic or shortcut that matched never gets here; an Alt key that
      // matched none (the window not active, a letter no menu has) types
      // nothing either, as the line edit would otherwise take its letter.
      return true;
    } else if (key->modifiers() & Qt::ControlModifier) {
      // The edit box's own shortcuts: copy, paste, select all.
      return false;
    } else if (!key->text().isEmpty()) {
      code = key->text().toUcs4().front();
    } else {
      // Keys that type nothing (arrows, Shift) are the edit box's own business.
      return false;
    }
    bool pass = true;
    guarded([&] {
      pass = watched == ui_.centreFrequencyEdit ? centreFrequencyKey(code) : titleKey(code);
    });
    return !pass;
  }
  if (event->type() == QEvent::MouseMove &&
      (watched == centralWidget() || watched == ui_.centreFrequencyEdit ||
       watched == ui_.titleEdit || watched == ui_.peakBox || watched == ui_.cursorBox))
    guarded([this] { greyCursorReadouts(); });
  return QMainWindow::eventFilter(watched, event);
}
