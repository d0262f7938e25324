/*
 * Starts one child process for each saved picture and follows it to its end through Qt's signals
 * and timers. Run enters a job in running_, and Done takes it out again when the process ends or
 * fails to start. A job past its limit goes through Overran and Stop, which leave its group in
 * stopping_ until SIGKILL is due. Finish does the same with blocking waits instead of timers. The
 * lists have no lock, so everything has to stay on one thread.
 */
#include "app/on_save_command.h"

#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "display/message_prefix.h"
#include "dsp/quoted_name.h"

namespace {

QString Text(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Group 0 or 1 would be our own group or every process: never signalled.
void SignalGroup(pid_t group, int signal) {
  // A negative number signals the whole group, so what the command itself started is reached too.
  if (group > 1) ::kill(-group, signal);
}

int Milliseconds(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // waitForFinished takes a negative time as no limit: a deadline 20 ms past has to give 0, not
  // -20.
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

OnSaveCommand::OnSaveCommand(std::vector<std::string> words, std::ostream& err,
                             std::chrono::seconds time_limit, std::chrono::milliseconds grace,
                             QObject* parent)
    : QObject(parent),
      words_(std::move(words)),
      err_(err),
      time_limit_(time_limit),
      grace_(grace) {}

OnSaveCommand::~OnSaveCommand() {
  // With the default grace the waits in Finish add up to about 16 seconds at most: 10, then 5,
  // then 1.
  Finish(std::chrono::seconds(10));
}

OnSaveCommand::Job* OnSaveCommand::Find(const QProcess* process) {
  const auto found = std::find_if(running_.begin(), running_.end(),
                                  [process](const Job& job) { return job.process == process; });
  // Points into running_, so it holds only until the next push_back or erase.
  return found == running_.end() ? nullptr : &*found;
}

void OnSaveCommand::Run(const std::string& picture_path, const std::string& plot_path) {
  if (words_.empty()) return;
  const std::string description =
      "--on-save " + QuotedName(words_.front()) + " for " + QuotedName(picture_path);
  if (Running() >= kMaxRunning) {
    err_ << kMessagePrefix << description << " not run: " << kMaxRunning
         << " earlier ones are still running\n";
    return;
  }
  QStringList arguments;
  for (std::size_t i = 1; i < words_.size(); ++i) arguments << Text(words_[i]);
  if (!plot_path.empty()) arguments << Text(plot_path);
  arguments << Text(picture_path);

  auto* process = new QProcess(this);
  // Its messages go where ours go (the journal of a service).
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // A program that reads its input gets end of file at once instead of waiting on our terminal.
  process->setStandardInputFile(QProcess::nullDevice());
  // Runs in the child before the program does, making it the leader of a new group whose id is its
  // own pid.
  process->setChildProcessModifier([] { ::setpgid(0, 0); });
  connect(process, &QProcess::finished, this, [this, process] { Done(process); });
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    // finished does not follow a failed start, so Done is called from here; after a crash it does
    // follow.
    if (error == QProcess::FailedToStart) Done(process);
  });
  // Entered before start, which may report a failure before it returns: Done has to find the job
  // then.
  running_.push_back({process, description});
  process->start(Text(words_.front()), arguments, QIODevice::ReadOnly);
  // Looked up again because Done may have removed it during start.
  Job* job = Find(process);
  if (job == nullptr || process->state() == QProcess::NotRunning) return;
  job->group = static_cast<pid_t>(process->processId());
  // The child may not have made its group yet; whichever of the two calls
  // comes second fails harmlessly.
  ::setpgid(job->group, job->group);
  // With the process as context the timer goes when the process object is deleted.
  QTimer::singleShot(time_limit_, process, [this, process] { Overran(process); });
}

void OnSaveCommand::Overran(QProcess* process) {
  Job* job = Find(process);
  if (job == nullptr || job->stopped) return;
  err_ << kMessagePrefix << job->description << " still running after " << time_limit_.count()
       << (time_limit_.count() == 1 ? " second" : " seconds") << ": stopped\n";
  Stop(*job);
  const pid_t group = job->group;
  // The context is this, not the process: the command may end on SIGTERM and its object be deleted
  // while others of its group live on and still need SIGKILL.
  QTimer::singleShot(grace_, this, [this, group] {
    const auto found = std::find(stopping_.begin(), stopping_.end(), group);
    // Finish may have killed the group already and cleared the list.
    if (found == stopping_.end()) return;
    stopping_.erase(found);
    SignalGroup(group, SIGKILL);
  });
}

void OnSaveCommand::Stop(Job& job) {
  job.stopped = true;
  if (job.group > 1) {
    SignalGroup(job.group, SIGTERM);
    stopping_.push_back(job.group);
  } else {
    // Without a known group only the process itself can be stopped, at once and with no grace.
    job.process->kill();
  }
}

void OnSaveCommand::Done(QProcess* process) {
  const Job* job = Find(process);
  if (job == nullptr) return;
  // A stopped command was told when it was stopped.
  if (!job->stopped) {
    if (process->error() == QProcess::FailedToStart) {
      err_ << kMessagePrefix << job->description
           << " could not start: " << process->errorString().toStdString() << "\n";
    } else if (process->exitStatus() == QProcess::CrashExit) {
      err_ << kMessagePrefix << job->description << " ended by a signal\n";
    } else if (process->exitCode() != 0) {
      err_ << kMessagePrefix << job->description << " ended with exit status "
           << process->exitCode() << "\n";
    }
  }
  // The index comes from the job's address in the vector; job must not be used after this.
  running_.erase(running_.begin() + (job - running_.data()));
  // Deleted later because this runs inside one of the process's own signals.
  process->deleteLater();
}

void OnSaveCommand::Finish(std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  // Done, called from within waitForFinished, takes each that ends off the list.
  const auto waited = [this](Clock::time_point deadline) {
    // Copied first, since Done erases from running_ during the waits; deleteLater keeps the copied
    // pointers valid meanwhile.
    std::vector<QProcess*> processes;
    for (const Job& job : running_) processes.push_back(job.process);
    // All share one deadline: eight hanging commands and a limit of 10 seconds take 10 seconds,
    // not 80.
    for (QProcess* process : processes) process->waitForFinished(Milliseconds(deadline));
  };
  waited(Clock::now() + std::min<std::chrono::milliseconds>(limit, time_limit_));
  for (Job& job : running_) {
    if (job.stopped) continue;
    err_ << kMessagePrefix << job.description << " still running at the end: stopped\n";
    Stop(job);
  }
  // A group can still be in stopping_ after its command has left running_.
  if (running_.empty() && stopping_.empty()) return;
  waited(Clock::now() + grace_);
  for (const pid_t group : stopping_) SignalGroup(group, SIGKILL);
  // Grace timers still pending then find nothing to signal.
  stopping_.clear();
  waited(Clock::now() + std::chrono::seconds(1));
  // Left only by a process that did not start or cannot be reaped.
  for (const Job& job : running_) delete job.process;
  running_.clear();
}
