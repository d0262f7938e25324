// What the receiver, the views and the tick show in the window: the setters'
// texts, the read-outs, the level gauge, the two pictures with their scales
// and the status bar.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <chrono>
#include <iostream>

#include "display/auto_save.h"
#include "display/capture_clock.h"
#include "display/message_prefix.h"
#include "display/peak_log.h"
#include "display/status_texts.h"
#include "dsp/peak_estimate.h"
#include "gui/error_report.h"
#include "gui/main_window.h"
#include "gui/needle_gauge.h"
#include "gui/picture_widget.h"
#include "gui/utf8_text.h"

// Three of the controls also affect the scales. tuneScales reads the receiver and not this text,
// so the receiver must already hold the new value when the text arrives.
void MainWindow::SetterText(SetterControl control, std::string_view text) {
  const QString shown = FromUtf8(text);
  switch (control) {
    case SetterControl::CentreFrequency:
      ui_.centreFrequencyEdit->setText(shown);
      tuneScales();
      break;
    case SetterControl::Interval:
      ui_.intervalLabel->setText(shown);
      break;
    case SetterControl::ScanWidth:
      ui_.scanWidthLabel->setText(shown);
      tuneScales();
      break;
    case SetterControl::Gain:
      ui_.gainLabel->setText(shown);
      tuneScales();
      break;
    case SetterControl::Pause:
      ui_.pauseButton->setText(shown);
      break;
  }
}

void MainWindow::DisplayText(DisplayControl control, std::string_view text) {
  const QString shown = FromUtf8(text);
  switch (control) {
    case DisplayControl::Caption:
      setWindowTitle(shown);
      break;
    case DisplayControl::PeakLevel:
      ui_.peakLevelLabel->setText(shown);
      break;
    case DisplayControl::PeakFrequency:
      ui_.peakFrequencyLabel->setText(shown);
      break;
    case DisplayControl::CursorLevel:
      ui_.cursorLevelLabel->setText(shown);
      break;
    case DisplayControl::CursorFrequency:
      ui_.cursorFrequencyLabel->setText(shown);
      break;
  }
}

// Only the cursor's read-outs are switched; the peak's stay as they are.
void MainWindow::SetReadoutsEnabled(bool enabled) {
  ui_.cursorLevelLabel->setEnabled(enabled);
  ui_.cursorFrequencyLabel->setEnabled(enabled);
}

// Red lies in bits 16 to 23 of back_colour, green in 8 to 15 and blue in 0 to 7: 0xFF8000 gives
// 255, 128, 0.
void MainWindow::SetGauge(int value, Rgb back_colour) {
  ui_.levelGauge->setValue(value);
  ui_.levelGauge->setBackColour(
      QColor(int(back_colour >> 16 & 0xFF), int(back_colour >> 8 & 0xFF), int(back_colour & 0xFF)));
}

bool MainWindow::Frozen() const {
  return ui_.freezeCheck->isChecked();
}

std::string MainWindow::CentreFrequencyText() const {
  return ui_.centreFrequencyEdit->text().toStdString();
}

void MainWindow::Beep() {
  QApplication::beep();
}

// The time strip describes the same columns, so it is drawn again with them.
void MainWindow::DopplergramColumnDrawn(int left, int right, bool scrolled) {
  ui_.dopplergramPicture->columnsChanged(left, right, scrolled);
  showColumnTimes();
}

// Marks whole pictures for repainting. A single new column comes through DopplergramColumnDrawn
// instead, which can paint less and also renews the times.
void MainWindow::PicturesChanged(bool spectrum, bool dopplergram) {
  if (spectrum) ui_.spectrumPicture->changed();
  if (dopplergram) ui_.dopplergramPicture->changed();
}

// The status bar is brought up to date before either way of reporting, so it already tells of an
// input that is not open. Unattended, the text goes to the error stream and no box opens to wait
// for an answer.
void MainWindow::ErrorBox(const std::string& text) {
  showUnattendedStatus();
  if (unattended_) {
    std::cerr << kMessagePrefix << text << '\n';
    return;
  }
  // A card that will not open: the likely reasons and where to choose another.
  ::ErrorBox(this, openingCapture_ ? WithCaptureHints(FromUtf8(text)) : FromUtf8(text),
             messageBoxHook_);
}

// total is the running count and not the new loss: with 1000 counted and 1500 reported, the clock
// moves on by 500 samples. A total that is no larger gives the clock nothing, which also keeps the
// unsigned subtraction from wrapping round.
void MainWindow::SamplesLost(std::uint64_t total) {
  // Lost samples were taken all the same: the time of the next ones counts them.
  if (captureClock_ != nullptr && total > samplesLostCounted_)
    captureClock_->SamplesPassed(std::int64_t(total - samplesLostCounted_), receiver_.SampleRate());
  // Stored even without a clock, so that one made later is not given the earlier losses, and
  // before showUnattendedStatus, which shows this number.
  samplesLostCounted_ = total;
  const QString text = QStringLiteral("%1 input samples lost: the program fell behind the input")
                           .arg(QString::number(total));
  ui_.levelGauge->setToolTip(text);
  showUnattendedStatus();
  // The count can grow with every buffer; say it at most every ten seconds.
  const auto now = std::chrono::steady_clock::now();
  // Returning here leaves lastLossMessage_ alone, so the ten seconds run from the last message
  // printed. The next message gives the total to date, with the losses passed over in between.
  if (now - lastLossMessage_ < std::chrono::seconds(10)) return;
  lastLossMessage_ = now;
  std::cerr << kMessagePrefix << text.toStdString() << '\n';
}

namespace {

constexpr char kNoInputText[] = "No input: the sound card could not be opened; see Setup";

// The bar is the label's parent and deletes it. Labels stand in the bar in the order of these
// calls.
QLabel* MakeStatusLabel(QStatusBar* bar, const char* name, const QString& hint) {
  auto* label = new QLabel(bar);
  label->setObjectName(QLatin1String(name));
  label->setToolTip(hint);
  // Room between the texts, which follow one another in the bar.
  label->setContentsMargins(2, 0, 14, 0);
  bar->addWidget(label);
  return label;
}

// A label whose text changes only when it differs: no repaint for the same.
void ShowStatus(QLabel* label, std::string_view text) {
  const QString shown = FromUtf8(text);
  if (label->text() != shown) label->setText(shown);
}

}  // namespace

// Each PictureWidget keeps a reference to its bitmap in scales_ and no copy, so scales_ must last
// as long as the widgets paint. Run this before tuneScales or showColumnTimes, which use the
// widgets made here.
void MainWindow::buildScalesAndStatus(QWidget* client) {
  // Placed around the pictures by placeWidgets.
  const auto picture = [client](const IndexedBitmap& bitmap, const char* name) {
    auto* widget = new PictureWidget(bitmap, client);
    widget->setObjectName(QLatin1String(name));
    return widget;
  };
  ui_.spectrumScale = picture(scales_.SpectrumScale(), "spectrumScale");
  ui_.levelScale = picture(scales_.LevelScale(), "levelScale");
  ui_.dopplergramScale = picture(scales_.DopplergramScale(), "dopplergramScale");
  ui_.timeStrip = picture(scales_.TimeStrip(), "timeStrip");

  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  ui_.finePeakStatus = MakeStatusLabel(
      bar, "finePeakStatus", QStringLiteral("The strongest bin refined for the Hann window"));
  ui_.noiseFloorStatus = MakeStatusLabel(bar, "noiseFloorStatus",
                                         QStringLiteral("The median level of the displayed bins"));
  ui_.referenceStatus = MakeStatusLabel(
      bar, "referenceStatus",
      QStringLiteral("The reference receiver's refined peak and the correction it gives"));
  ui_.referenceStatus->hide();
  // Hidden until the capture's clock has measured the card for ten minutes.
  ui_.cardRateStatus = MakeStatusLabel(bar, "cardRateStatus", QString());
  ui_.cardRateStatus->hide();
  ui_.autoSaveStatus = MakeStatusLabel(bar, "autoSaveStatus", QString());
  ui_.peakLogStatus = MakeStatusLabel(bar, "peakLogStatus", QString());
  ui_.samplesLostStatus = MakeStatusLabel(bar, "samplesLostStatus", QString());
  ui_.silenceStatus = MakeStatusLabel(bar, "silenceStatus", FromUtf8(kSilenceCauses));
  ui_.silenceStatus->hide();
}

// The gain is handled before the early return, so that the level scale follows it even when the
// two frequency scales stay as they are.
void MainWindow::tuneScales() {
  const Receiver& r = receiver_;
  if (scales_.SetGain(r.Gain())) ui_.levelScale->changed();
  if (!scales_.Tune(r.CentreFreq(), r.OutputRate(), r.DecimalSeparator())) return;
  ui_.spectrumScale->changed();
  ui_.dopplergramScale->changed();
}

// The bitmap is drawn at once but reaches the screen later: changed() only marks the widget stale
// and asks for a paint.
void MainWindow::showColumnTimes() {
  scales_.DrawTimes(dopplergram_.Columns(), utc_, echoMarks_);
  ui_.timeStrip->changed();
}

// Only the pointer is kept, and it is used again for each later column, so the echoes must live
// until another call replaces them.
void MainWindow::setEchoMarks(const CountedEchoes* echoes) {
  echoMarks_ = echoes;
  showColumnTimes();
}

// Reads the receivers and the spectrum afresh on each call; labels whose text stays the same are
// left alone by ShowStatus. The reference text is renewed only while there is a reference
// receiver.
void MainWindow::StatusDue() {
  const Receiver& r = receiver_;
  const std::string_view separator = r.DecimalSeparator();
  const Extended fine_peak = FinePeakFrequency(r, spectrum_.PeakIndex(),
                                               TickTransformLength(r.Interval(), r.OutputRate()));
  ShowStatus(ui_.finePeakStatus, FinePeakText(fine_peak, r.OutputRate(), separator));
  ShowStatus(ui_.noiseFloorStatus, NoiseFloorText(DisplayedNoiseFloor(r) * 10, separator));
  if (reference_) {
    ShowStatus(ui_.referenceStatus, ReferenceText(lastReference_, reference_->Settings().correction,
                                                  reference_->Radio().OutputRate(), separator));
  }
  showCardRate();
  showUnattendedStatus();
}

// Without a clock, or before it has a measure, the label is hidden and keeps its old text unseen.
void MainWindow::showCardRate() {
  const std::optional<CardRateMeasure> card =
      captureClock_ != nullptr ? captureClock_->MeasuredCardRate() : std::nullopt;
  ui_.cardRateStatus->setVisible(card.has_value());
  if (!card) return;
  // Capitalised as the bar's other texts; the status line keeps "card rate".
  std::string text = CardRateText(*card, receiver_.DecimalSeparator());
  // Replaces the first character whatever it is, so this relies on CardRateText giving a text that
  // is not empty and begins with that letter.
  text[0] = 'C';
  ShowStatus(ui_.cardRateStatus, text);
  ui_.cardRateStatus->setToolTip(
      QStringLiteral("The sound card's samples counted against the system clock, %1; "
                     "without a reference receiver, Setup's Use measured rate offers it")
          .arg(FromUtf8(CardRateUncertaintyText(*card, receiver_.DecimalSeparator()))));
}

// Besides the regular StatusDue, ErrorBox and SamplesLost call this, so that a failure or a loss
// shows at once. A closed capture alone does not bring up the no-input text: inputTried_ must be
// set as well.
void MainWindow::showUnattendedStatus() {
  ShowStatus(ui_.autoSaveStatus,
             AutoSaveText(autoSave_ != nullptr, autoSave_ ? autoSave_->PicturesWritten() : 0));
  ShowStatus(ui_.peakLogStatus, PeakLogText(peakLog_ != nullptr));
  // Nothing is lost while nothing comes in: say why the pictures stand still.
  if (inputTried_ && !capture_.IsOpen())
    ShowStatus(ui_.samplesLostStatus, kNoInputText);
  else
    ShowStatus(ui_.samplesLostStatus, SamplesLostText(samplesLostCounted_));
}
