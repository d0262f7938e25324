#include "app/on_save_command.h"

#include <QProcess>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "dsp/quoted_name.h"

namespace {

QString Text(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Described(const QProcess& process) {
  return process.property("vennoDescription").toString().toStdString();
}

}  // namespace

OnSaveCommand::OnSaveCommand(std::vector<std::string> words, std::ostream& err, QObject* parent)
    : QObject(parent), words_(std::move(words)), err_(err) {}

OnSaveCommand::~OnSaveCommand() {
  Finish(std::chrono::seconds(10));
}

void OnSaveCommand::Run(const std::string& picture_path, const std::string& plot_path) {
  if (words_.empty()) return;
  const std::string description =
      "--on-save " + QuotedName(words_.front()) + " for " + QuotedName(picture_path);
  if (Running() >= kMaxRunning) {
    err_ << "vennoscope: " << description << " not run: " << kMaxRunning
         << " earlier ones are still running\n";
    return;
  }
  QStringList arguments;
  for (std::size_t i = 1; i < words_.size(); ++i) arguments << Text(words_[i]);
  if (!plot_path.empty()) arguments << Text(plot_path);
  arguments << Text(picture_path);

  auto* process = new QProcess(this);
  process->setProperty("vennoDescription", QString::fromStdString(description));
  // Its messages go where ours go (the journal of a service).
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  connect(process, &QProcess::finished, this, [this, process] { Done(process); });
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) Done(process);
  });
  running_.push_back(process);
  process->start(Text(words_.front()), arguments, QIODevice::ReadOnly);
}

void OnSaveCommand::Done(QProcess* process) {
  const auto found = std::find(running_.begin(), running_.end(), process);
  if (found == running_.end()) return;
  running_.erase(found);
  const std::string description = Described(*process);
  if (process->error() == QProcess::FailedToStart) {
    err_ << "vennoscope: " << description
         << " could not start: " << process->errorString().toStdString() << "\n";
  } else if (process->exitStatus() == QProcess::CrashExit) {
    err_ << "vennoscope: " << description << " ended by a signal\n";
  } else if (process->exitCode() != 0) {
    err_ << "vennoscope: " << description << " ended with exit status " << process->exitCode()
         << "\n";
  }
  process->deleteLater();
}

void OnSaveCommand::Finish(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!running_.empty()) {
    QProcess* process = running_.front();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !process->waitForFinished(static_cast<int>(left.count()))) {
      if (process->state() != QProcess::NotRunning) {
        err_ << "vennoscope: " << Described(*process) << " still running at the end: stopped\n";
        process->kill();
        process->waitForFinished(1000);
      }
    }
    // finished was emitted inside waitForFinished, or never will be now.
    if (!running_.empty() && running_.front() == process) {
      running_.erase(running_.begin());
      if (process->state() == QProcess::NotRunning && process->error() != QProcess::Crashed &&
          process->exitCode() != 0) {
        err_ << "vennoscope: " << Described(*process) << " ended with exit status "
             << process->exitCode() << "\n";
      }
      delete process;
    }
  }
}
