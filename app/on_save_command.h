#pragma once

#include <QObject>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

class QProcess;

// --on-save: runs a program after each auto-saved picture with the picture's
// path as its last argument, without a shell. The capture never waits for
// it: the program runs on its own and is reaped by the event loop, which
// tells its failures on err.
class OnSaveCommand : public QObject {
 public:
  // words: the program (looked up in PATH) and its first arguments.
  OnSaveCommand(std::vector<std::string> words, std::ostream& err, QObject* parent = nullptr);
  // Waits for those still running; see Finish.
  ~OnSaveCommand() override;

  // Runs the command with the plot's path, when there is one, and then the
  // picture's as its last arguments.
  void Run(const std::string& picture_path, const std::string& plot_path = {});

  // Waits up to limit for the programs still running, then stops the rest,
  // telling each one stopped.
  void Finish(std::chrono::milliseconds limit);

  int Running() const { return static_cast<int>(running_.size()); }

  // More at once means they hang (a dead network); new pictures then wait
  // for no program and are told.
  static constexpr int kMaxRunning = 8;

 private:
  void Done(QProcess* process);

  std::vector<std::string> words_;
  std::ostream& err_;
  std::vector<QProcess*> running_;
};
