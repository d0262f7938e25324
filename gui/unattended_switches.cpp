// Unattended observation: auto-save of the dopplergram, the peak log and the
// timed end, from the menu or the command line.

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <limits>

#include "display/auto_save.h"
#include "display/message_prefix.h"
#include "display/peak_log.h"
#include "display/plot_texts.h"
#include "display/status_texts.h"
#include "dsp/local_time.h"
#include "gui/capture_pump.h"
#include "gui/doppler_window.h"
#include "gui/error_report.h"
#include "gui/main_window.h"
#include "gui/utf8_text.h"

// Works as a switch: a running series is finished, otherwise a folder is asked for and checked.
// Cancelling, or a folder with a problem, needs no undoing, because the check mark has been set
// back from Qt's own toggle first.
void MainWindow::toggleAutoSave() {
  // The check mark shows whether a series runs, whatever the click did to it.
  ui_.autoSaveAction->setChecked(autoSave_ != nullptr);
  if (autoSave_) {
    stopAutoSave();
    return;
  }
  const QString folder = askAutoSaveFolder();
  if (folder.isEmpty()) return;
  // Paths are held as bytes in the system's file name encoding; startAutoSave turns them back with
  // decodeName for the dialog.
  const std::string path = QFile::encodeName(folder).toStdString();
  if (const std::optional<std::string> problem = AutoSaveFolderProblem(path)) {
    ::ErrorBox(this, FromUtf8(*problem + "."), messageBoxHook_);
    return;
  }
  startAutoSave(path, autosavePng_, autosavePlots_);
}

// Ends a running series first, so that its last picture is finished and reported before the
// settings change. The folder and formats stay in members after the series ends, and the menu's
// next series starts from them.
void MainWindow::startAutoSave(const std::string& folder, bool png, bool plots) {
  stopAutoSave();
  autosavePng_ = png;
  autosavePlots_ = plots;
  autosaveFolder_ = QFile::decodeName(folder.c_str());
  autosaveFailureTold_ = false;
  autoSave_ = std::make_unique<AutoSave>(folder, png, receiver_, dopplergram_, *this, locale_);
  if (plots) autoSave_->WritePlots(utc_, plotColours_);
  autoSave_->SetGrabs(autosaveGrabs_);
  ui_.autoSaveAction->setChecked(true);
  showUnattendedStatus();
}

void MainWindow::stopAutoSave() {
  ui_.autoSaveAction->setChecked(false);
  if (!autoSave_) return;
  // Moved out of the member first, so that anything Finish, the report or pictureSaved_ calls
  // already finds no series running. The series is destroyed on return.
  const std::unique_ptr<AutoSave> series = std::move(autoSave_);
  const int written = series->PicturesWritten();
  const std::optional<std::string> failure = series->Finish(StationTitle(stationCode_, title_));
  if (failure && !autosaveFailureTold_) reportUnattendedFailure(*failure + ".");
  // A changed count is the sign that Finish wrote one more picture; without one there is nothing
  // to announce.
  if (series->PicturesWritten() != written && pictureSaved_)
    pictureSaved_(series->LastFile(), series->LastPlotFile());
  showUnattendedStatus();
}

void MainWindow::toggleLogPeaks() {
  ui_.logPeaksAction->setChecked(peakLog_ != nullptr);
  if (peakLog_) {
    stopPeakLog();
    return;
  }
  const QString name = askPeakLogFileName();
  if (name.isEmpty()) return;
  const std::string path = QFile::encodeName(name).toStdString();
  // Kept local until both the opening and the header have worked, so a failure leaves peakLog_
  // null and the menu unchecked.
  auto log = std::make_unique<PeakLog>();
  log->SetReferenceColumns(reference_ != nullptr);
  log->SetStationLines(stationLines_);
  std::string error;
  if (!log->Append(path, error)) {
    ::ErrorBox(this, FromUtf8(error + "."), messageBoxHook_);
    return;
  }
  // A header that could not be written: nothing after it would be either.
  if (!log->Failure().empty()) {
    ::ErrorBox(this, FromUtf8(log->Failure() + "."), messageBoxHook_);
    return;
  }
  // A notice is not a failure: it goes to the error stream and the log starts all the same.
  if (!log->Notice().empty()) std::cerr << kMessagePrefix << log->Notice() << '\n';
  peakLogName_ = name;
  setPeakLog(std::move(log), path);
}

// Takes over an opened log, or null for none. The old log is closed before peakLogFailureTold_ is
// cleared, so a failure already told for it is not told again at its closing.
void MainWindow::setPeakLog(std::unique_ptr<PeakLog> log, const std::string& path) {
  stopPeakLog();
  peakLog_ = std::move(log);
  peakLogFailureTold_ = false;
  peakLogPath_ = peakLog_ ? path : std::string();
  ui_.logPeaksAction->setChecked(peakLog_ != nullptr);
  showUnattendedStatus();
}

void MainWindow::setStartingState(const Tuning& tuning, const std::optional<std::string>& title) {
  ApplyTuning(receiver_, tuning);
  // No title leaves the box as it is, while an empty one clears it.
  if (title) ui_.titleEdit->setText(QString::fromStdString(*title));
}

// An empty folder or log path means that no series or log is running; the picture format is kept
// either way.
KeptSettings MainWindow::keptState() const {
  KeptSettings kept;
  kept.tuning = TuningOf(receiver_);
  kept.title = title_;
  kept.autosave_folder = autoSave_ ? autoSave_->Folder() : std::string();
  kept.autosave_png = autosavePng_;
  kept.peak_log = peakLog_ ? peakLogPath_ : std::string();
  kept.capture_device = setupDevice_;
  keepView(kept);
  return kept;
}

void MainWindow::setPictureSavedAction(
    std::function<void(const std::string&, const std::string&)> action) {
  pictureSaved_ = std::move(action);
}

void MainWindow::stopPeakLog() {
  ui_.logPeaksAction->setChecked(false);
  if (!peakLog_) return;
  std::string error;
  // The log is dropped even when closing fails, and the failure is reported unless a lost row
  // already was.
  if (!peakLog_->Close(error) && !peakLogFailureTold_) reportUnattendedFailure(error + ".");
  peakLog_.reset();
  showUnattendedStatus();
}

// Builds one entry for the column and passes it on in a fixed order. AddReference works on the
// entry, so it comes before the track point and the log row that are made from it.
void MainWindow::DopplerColumnDrawn(const LocalTime& time) {
  PeakLogEntry entry = ColumnEntry(time, receiver_, spectrum_);
  showSilence(silence_.Column(SilentColumn(capture_.TakeHeard(), entry.noise_floor_db),
                              ColumnSeconds(receiver_)),
              time);
  if (reference_) {
    lastReference_ = AddReference(entry, receiver_, *reference_);
  }
  // With a reference, the corrected track, and no point while it is lost.
  if (const auto point = dopplerColumns_.Point(entry, ColumnSeconds(receiver_));
      point && dopplerWindow_ != nullptr)
    dopplerWindow_->addPoint(*point);
  if (peakLog_) {
    // A row that cannot be written (a full disk) is lost alone; the next is
    // tried, and a failure is news again once a row has gone through.
    if (peakLog_->Row(entry)) {
      peakLogFailureTold_ = false;
    } else if (!peakLogFailureTold_) {
      peakLogFailureTold_ = true;
      reportUnattendedFailure(peakLog_->Failure() +
                              ". Rows are lost until the log can be written again.");
    }
  }
  if (autoSave_) {
    // A changed count means this column completed a picture. A column that neither fails nor
    // completes one leaves autosaveFailureTold_ alone, so repeated failures are told once until a
    // picture is written.
    const int written = autoSave_->PicturesWritten();
    if (const std::optional<std::string> failure = autoSave_->ColumnDrawn(time, StationTitle(stationCode_, title_))) {
      if (!autosaveFailureTold_) {
        autosaveFailureTold_ = true;
        reportUnattendedFailure(*failure + ". Auto-save goes on with the next picture.");
      }
    } else if (autoSave_->PicturesWritten() != written) {
      autosaveFailureTold_ = false;
      if (pictureSaved_) pictureSaved_(autoSave_->LastFile(), autoSave_->LastPlotFile());
    }
  }
}

// Only a beginning or an end touches the label. With a limit of 60 it reads "Input silent for 60 s
// at" and the time of the column that brought the change.
void MainWindow::showSilence(SilenceWatch::Change change, const LocalTime& time) {
  if (change == SilenceWatch::Change::Began) {
    ui_.silenceStatus->setText(QStringLiteral("Input silent for %1 s at %2")
                                   .arg(silence_.Limit().count())
                                   .arg(FromUtf8(IsoTimeText(time))));
    ui_.silenceStatus->show();
  } else if (change == SilenceWatch::Change::Ended) {
    ui_.silenceStatus->hide();
  }
}

void MainWindow::reportUnattendedFailure(const std::string& text) {
  std::cerr << kMessagePrefix << text << '\n';
  if (unattended_) return;
  // The box waits for the event loop, so its own modal loop does not run inside the caller, which
  // may still be using autoSave_ or peakLog_. The message is copied because text may be gone by
  // then, and having this as context drops the call if the window is destroyed first.
  QTimer::singleShot(
      0, this, [this, message = FromUtf8(text)] { ::ErrorBox(this, message, messageBoxHook_); });
}

// A second call moves the end, reusing the timer. The steady clock keeps the length of the run
// unaffected when the system time is set.
void MainWindow::endAfter(std::chrono::milliseconds duration) {
  endTime_ = std::chrono::steady_clock::now() + duration;
  if (endTimer_ == nullptr) {
    endTimer_ = new QTimer(this);
    endTimer_->setSingleShot(true);
    endTimer_->setTimerType(Qt::PreciseTimer);
    connect(endTimer_, &QTimer::timeout, this, [this] {
      // exit, not quit: quit does nothing before the main loop has started,
      // and the end may come while a start-up report waits for its OK.
      if (std::chrono::steady_clock::now() >= endTime_)
        QCoreApplication::exit(0);
      else
        armEndTimer();
    });
  }
  armEndTimer();
}

// Compares the clock itself, so it is true from the end time on even if the timeout has not been
// delivered yet; false when no end was set.
bool MainWindow::endReached() const {
  return endTimer_ != nullptr && std::chrono::steady_clock::now() >= endTime_;
}

void MainWindow::armEndTimer() {
  using namespace std::chrono;
  // Rounded up, so that 0.4 ms left waits 1 ms instead of firing early; an end already past is
  // clamped to 0. For 30 days, 2592000000 ms, the timer first waits 2147483647, then the timeout
  // arms it again for the remaining 444516353.
  const std::int64_t left = ceil<milliseconds>(endTime_ - steady_clock::now()).count();
  // A timer's interval is an int of milliseconds, 24.8 days; a longer run
  // waits again from there.
  endTimer_->start(int(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max())));
}

// Opens at the last series' folder; an empty result means the user cancelled.
QString MainWindow::askAutoSaveFolder() {
  return QFileDialog::getExistingDirectory(this, QStringLiteral("Auto-save Dopplergram"),
                                           autosaveFolder_);
}

QString MainWindow::askPeakLogFileName() {
  QFileDialog dialog(this, QStringLiteral("Log Peaks"), peakLogName_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({QStringLiteral("CSV file (*.csv)"), QStringLiteral("All files (*)")});
  // Rows are added to an existing log, never replacing it: nothing to confirm.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

// Once there is a reference receiver, samples enter through it, as they do from the pump that
// setReference makes; otherwise they go straight to receiver_.
SampleSink& MainWindow::input() {
  if (reference_) return *reference_;
  return receiver_;
}

void MainWindow::setReference(const ReferenceSettings& settings) {
  reference_ = std::make_unique<ReferenceReceiver>(receiver_, settings);
  // The pump is given its sink when it is made, so a new sink takes a new pump. The old one goes
  // first, so that two pumps never share capture_.
  delete pump_;
  pump_ = new CapturePump(capture_, *reference_, this);
  // Nothing has been measured yet, hence the nullopt: the status shows the reference as it is set
  // up.
  ui_.referenceStatus->setText(FromUtf8(
      ReferenceText(std::nullopt, settings.correction, reference_->Radio().OutputRate(), ".")));
  ui_.referenceStatus->show();
}
