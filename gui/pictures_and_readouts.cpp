// What the receiver, the views and the tick show in the window: the setters'
// texts, the read-outs, the level gauge and the two pictures.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <iostream>

#include "gui/error_report.h"
#include "gui/main_window.h"
#include "gui/needle_gauge.h"
#include "gui/picture_widget.h"
#include "gui/utf8_text.h"

void MainWindow::SetterText(SetterControl control, std::string_view text) {
  const QString shown = FromUtf8(text);
  switch (control) {
    case SetterControl::CentreFrequency:
      ui_.centreFrequencyEdit->setText(shown);
      break;
    case SetterControl::Interval:
      ui_.intervalLabel->setText(shown);
      break;
    case SetterControl::ScanWidth:
      ui_.scanWidthLabel->setText(shown);
      break;
    case SetterControl::Gain:
      ui_.gainLabel->setText(shown);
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

void MainWindow::SetReadoutsEnabled(bool enabled) {
  ui_.cursorLevelLabel->setEnabled(enabled);
  ui_.cursorFrequencyLabel->setEnabled(enabled);
}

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

void MainWindow::DopplergramColumnDrawn(int left, int right, bool scrolled) {
  ui_.dopplergramPicture->columnsChanged(left, right, scrolled);
}

void MainWindow::PicturesChanged(bool spectrum, bool dopplergram) {
  if (spectrum) ui_.spectrumPicture->changed();
  if (dopplergram) ui_.dopplergramPicture->changed();
}

void MainWindow::ErrorBox(const std::string& text) {
  if (unattended_) {
    std::cerr << kApplicationTitle << ": " << text << '\n';
    return;
  }
  ::ErrorBox(this, FromUtf8(text), messageBoxHook_);
}

void MainWindow::SamplesLost(std::uint64_t total) {
  // Lost samples were taken all the same: the time of the next ones counts them.
  if (captureClock_ != nullptr && total > samplesLostCounted_)
    captureClock_->SamplesPassed(std::int64_t(total - samplesLostCounted_), receiver_.SampleRate());
  samplesLostCounted_ = total;
  const QString text = QStringLiteral("%1 input samples lost: the program fell behind the input")
                           .arg(QString::number(total));
  ui_.levelGauge->setToolTip(text);
  // The count can grow with every buffer; say it at most every ten seconds.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLossMessage_ < std::chrono::seconds(10)) return;
  lastLossMessage_ = now;
  std::cerr << kApplicationTitle << ": " << text.toStdString() << '\n';
}
