// The menu's commands: save, export and copy the pictures, the Doppler
// window, setup, help, about, quit.
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "display/capture_clock.h"
#include "display/dopplergram_plot.h"
#include "display/plot_texts.h"
#include "dsp/number_text.h"
#include "gui/doppler_window.h"
#include "gui/error_report.h"
#include "gui/help_document.h"
#include "gui/main_window.h"
#include "gui/save_file_names.h"
#include "gui/settings_file.h"
#include "gui/setup_dialog.h"
#include "gui/utf8_text.h"
#include "picture/picture_file.h"

// An empty name means the dialog was cancelled. The screen is refreshed before a failure is
// thrown, so that happens whether or not the file was written.
void MainWindow::saveSpectrum() {
  const QString name = askSaveFileName();
  if (name.isEmpty()) return;
  const std::optional<std::string> failure = spectrum_.Save(QFile::encodeName(name).toStdString());
  PicturesChanged(true, false);
  if (failure) throw std::runtime_error(*failure);
}

// Works as saveSpectrum does, but the picture is also given a title made from the station code and
// the text now in the title box.
void MainWindow::saveDopplergram() {
  const QString name = askSaveFileName();
  if (name.isEmpty()) return;
  const std::optional<std::string> failure =
      dopplergram_.Save(QFile::encodeName(name).toStdString(),
                        StationTitle(stationCode_, ui_.titleEdit->text().toStdString()));
  PicturesChanged(false, true);
  if (failure) throw std::runtime_error(*failure);
}

// Draws the plot into a bitmap of its own, so the picture on screen needs no refresh afterwards. A
// failed write is shown in a box here instead of being thrown.
void MainWindow::exportDopplergramPlot() {
  const QString name = askPlotFileName();
  if (name.isEmpty()) return;
  IndexedBitmap plot =
      DopplergramPlot(dopplergram_.Picture(), dopplergram_.Columns(),
                      ColumnSettingsOf(receiver_, dopplergram_.Contrast()), title_, utc_,
                      receiver_.DecimalSeparator(), {}, kCentreControlDecimals);
  ShowPlotLevelsIn(plot, plotColours_);
  // A name the user picked: a link there is followed, as Save does.
  if (const std::optional<std::string> failure =
          WritePictureFile(plot, QFile::encodeName(name).toStdString(), LinkAtName::Follow)) {
    ::ErrorBox(this, WithFullStop(FromUtf8(*failure)), messageBoxHook_);
  }
}

void MainWindow::showDopplerWindow() {
  // The window is made in startUp; before that the command does nothing.
  if (dopplerWindow_ == nullptr) return;
  dopplerWindow_->show();
  // show alone would leave a window that is already open behind the others.
  dopplerWindow_->raise();
  dopplerWindow_->activateWindow();
}

// Only asks the event loop to end. Closing the capture and writing the settings are left to
// shutDown, after the loop.
void MainWindow::quit() {
  QCoreApplication::quit();
}

void MainWindow::copySpectrum() {
  QGuiApplication::clipboard()->setImage(ToQImage(spectrum_.Picture()));
}

void MainWindow::copyDopplergram() {
  QGuiApplication::clipboard()->setImage(ToQImage(dopplergram_.Picture()));
}

// Closes the capture while the dialog is up and opens it again on OK, on Cancel and after a
// refused rate. A rate text that does not convert is the exception: the error leaves from the
// conversion, before the receiver's rate or device has been changed.
void MainWindow::openSetup() {
  if (setupDialog_ == nullptr) return;
  capture_.Close();
  // Closed until Setup ends, and after it when its values are refused.
  showUnattendedStatus();
  Receiver& r = receiver_;
  setupDialog_->setSampleRateText(FromUtf8(FormatGeneral(r.SampleRate(), r.DecimalSeparator())));
  setupDialog_->setDeviceIndex(r.DeviceIndex());
  std::optional<Extended> measured;
  // The reference receiver's measure comes first, but it needs a reading from at least one column;
  // otherwise the capture clock's measure is tried.
  if (reference_ && lastReference_) {
    measured = MeasuredSampleRate(reference_->Settings(), *lastReference_,
                                  reference_->Radio().CentreFreq(), r.SampleRate());
  }
  if (measured) {
    // To a ten-thousandth of a hertz: parts in 10^8 of the rate.
    setupDialog_->setMeasuredRate(FromUtf8(FormatFixed(*measured, 4, r.DecimalSeparator())));
  } else if (const std::optional<CardRateMeasure> card =
                 captureClock_ != nullptr ? captureClock_->MeasuredCardRate() : std::nullopt) {
    // Without a reference, the system clock's measure, to the digits it is worth.
    std::string note = CardRateText(*card, r.DecimalSeparator());
    // Puts a capital at the start of the note. The text from CardRateText must therefore not be
    // empty, and must begin with the same letter in lower case.
    note[0] = 'C';
    setupDialog_->setMeasuredRate(
        FromUtf8(FormatFixed(card->hz, CardRateDecimals(*card), r.DecimalSeparator())),
        FromUtf8(note + ", " + CardRateUncertaintyText(*card, r.DecimalSeparator())));
  } else {
    // The dialog is used again each time, so an empty text has to replace the measure an earlier
    // opening may have left.
    setupDialog_->setMeasuredRate(QString());
  }
  if (showSetupDialog()) {
    // A rate that does not convert ends the command here: the old values
    // stay and the capture stays closed until the next Setup. A rate no card
    // runs at is refused the same way, but the capture goes on as before.
    try {
      // The rate is read with the same decimal separator it was shown with above.
      r.SetSampleRate(TextToSampleRate(setupDialog_->sampleRateText().toStdString(),
                                       r.DecimalSeparator(), r.SampleRate()));
    } catch (const SampleRateRefused&) {
      // Guarded, so that a card that fails to open is reported by itself and the throw below still
      // passes on the refused rate.
      guarded([this] { openCapture(); });
      throw;
    }
    r.SetDeviceIndex(setupDialog_->deviceIndex());
    // Chosen in Setup: kept, over whatever --device said for the run.
    keptDevice_ = r.DeviceIndex();
    const std::vector<std::string> names = capture_.DeviceNames();
    // The number may lie outside the list: with two names, device 2 has none and setupDevice_
    // stays as it was. The test for a negative number must come before the cast to an unsigned
    // index.
    if (keptDevice_ >= 0 && keptDevice_ < std::int32_t(names.size()))
      setupDevice_ = names[std::size_t(keptDevice_)];
  }
  // Also reached on Cancel, when the receiver's old rate and device are opened again.
  openCapture();
}

// The document is looked for at every call, while the viewer is made once and then reused; closing
// it only hides it.
void MainWindow::showHelp() {
  const QString document = FindHelpDocument(helpDirs_);
  if (document.isEmpty()) {
    ::ErrorBox(this, QStringLiteral("There is no Help available"), messageBoxHook_);
    return;
  }
  if (helpViewer_ == nullptr) {
    helpViewer_ = new QDialog(this, Qt::Window);
    helpViewer_->setObjectName(QStringLiteral("helpViewer"));
    helpViewer_->setWindowTitle(QStringLiteral("Vennoscope Help"));
    helpViewer_->resize(640, 600);
    auto* browser = new QTextBrowser(helpViewer_);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    // Links to outside pages open in the desktop's browser, not in this viewer.
    browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(helpViewer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
  }
  // Found by its object name, so this must match the name given when the viewer was made.
  auto* browser = helpViewer_->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
  browser->setSource(QUrl::fromLocalFile(document));
  // Needs the source loaded first. Help thus opens at its contents each time, wherever the reader
  // had scrolled to.
  browser->scrollToAnchor(QStringLiteral("contents"));
  helpViewer_->show();
  helpViewer_->raise();
  helpViewer_->activateWindow();
}

// VENNO_HOMEPAGE_URL must be a string literal, since it is joined to the text at compile time.
QString MainWindow::aboutText() const {
  return QStringLiteral(
      "Dopplergrams on the Soundcard. Version 0.3\n"
      "Author: The Vennoscope developers\n"
      "Contact: the Vennoscope project's issue tracker\n"
      "Released: 17 December 2026\n"
      "Licence: free to use, copy and change (no licence is named yet). It comes with no "
      "warranty of any kind.\n"
      "Project: " VENNO_HOMEPAGE_URL);
}

void MainWindow::showAbout() {
  InformationBox(this, aboutText(), messageBoxHook_);
}

// Serves both Save commands. The dialog is kept between calls, so the chosen filter is still set
// the next time.
QString MainWindow::askSaveFileName() {
  if (saveDialog_ == nullptr) {
    saveDialog_ = new QFileDialog(this, QStringLiteral("Save Dopplergram"));
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setFileMode(QFileDialog::AnyFile);
    // The name's extension, not the filter, chooses the format; a name
    // without one takes the filter's, as Export's does.
    saveDialog_->setNameFilters(
        {QStringLiteral("bitmap (*.bmp)"), QStringLiteral("PNG image (*.png)")});
    // An existing file is replaced without a question.
    saveDialog_->setOption(QFileDialog::DontConfirmOverwrite);
  }
  if (saveDialog_->exec() != QDialog::Accepted) return {};
  const QStringList chosen = saveDialog_->selectedFiles();
  if (chosen.isEmpty()) return {};
  // With the PNG filter, "run" becomes "run.png" while "run.bmp" keeps its extension. The test is
  // case-sensitive and rests on the "*.png" in the filter's text.
  return WithFormatSuffix(chosen.first(), saveDialog_->selectedNameFilter().contains(
                                              QStringLiteral("png")) ? QStringLiteral("png")
                                                                     : QStringLiteral("bmp"));
}

// Unlike askSaveFileName, this leaves Qt's question before replacing an existing file switched on.
QString MainWindow::askPlotFileName() {
  if (plotDialog_ == nullptr) {
    plotDialog_ = new QFileDialog(this, QStringLiteral("Export Dopplergram Plot"));
    plotDialog_->setAcceptMode(QFileDialog::AcceptSave);
    plotDialog_->setFileMode(QFileDialog::AnyFile);
    plotDialog_->setNameFilter(QStringLiteral("PNG image (*.png)"));
    // Added by the dialog itself, so that its question about replacing a file is asked for the
    // completed name.
    plotDialog_->setDefaultSuffix(QStringLiteral("png"));
  }
  if (plotDialog_->exec() != QDialog::Accepted) return {};
  const QStringList chosen = plotDialog_->selectedFiles();
  if (chosen.isEmpty()) return {};
  return WithPngSuffix(chosen.first());
}

// Needs a dialog to have been set; openSetup returns early when there is none.
bool MainWindow::showSetupDialog() {
  return setupDialog_->exec() == QDialog::Accepted;
}

// Closing this window ends the program as Quit does, even while the Doppler or Help window is
// open.
void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  QCoreApplication::quit();
}
