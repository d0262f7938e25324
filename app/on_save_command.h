#pragma once

#include <sys/types.h>

#include <QObject>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

class QProcess;

// --on-save: runs a program after each auto-saved picture with the picture's
// path as its last argument, without a shell. The capture never waits for
// it: the program runs on its own and is reaped by the event loop, which
// tells its failures on err. Each runs in a process group of its own, so
// that one that overruns its time limit (a dead network) is stopped together
// with whatever it started, and so is one still running at the end.
class OnSaveCommand : public QObject {
 public:
  // words: the program (looked up in PATH) and its first arguments. Past
  // time_limit a command's group gets SIGTERM, and SIGKILL grace later.
  OnSaveCommand(std::vector<std::string> words, std::ostream& err,
                std::chrono::seconds time_limit, std::chrono::milliseconds grace = kGrace,
                QObject* parent = nullptr);
  // Waits for those still running; see Finish.
  ~OnSaveCommand() override;

  // Runs the command with the plot's path, when there is one, and then the
  // picture's as its last arguments.
  void Run(const std::string& picture_path, const std::string& plot_path = {});

  // Waits up to limit (or the time limit, if shorter) for the commands
  // still running, then stops the rest, telling each one stopped.
  void Finish(std::chrono::milliseconds limit);

  // Started and not yet reaped, stopped ones included.
  int Running() const { return static_cast<int>(running_.size()); }

  // More at once means they hang; new pictures then wait for no program and
  // are told. The time limit frees the places of those that hang.
  static constexpr int kMaxRunning = 8;
  static constexpr std::chrono::milliseconds kGrace{5000};

 private:
  struct Job {
    QProcess* process;
    std::string description;
    pid_t group = 0;  // the command's pid, as its group's id; 0 until known
    bool stopped = false;
  };

  Job* Find(const QProcess* process);
  void Overran(QProcess* process);
  void Stop(Job& job);
  void Done(QProcess* process);

  std::vector<std::string> words_;
  std::ostream& err_;
  std::chrono::seconds time_limit_;
  std::chrono::milliseconds grace_;
  std::vector<Job> running_;
  // Groups sent SIGTERM whose SIGKILL is still to come.
  std::vector<pid_t> stopping_;
};
