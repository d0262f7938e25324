#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"

class PeakLog;
class QSocketNotifier;

// What the window listens to instead of the sound card. With either, the
// settings file is neither read nor written, so that a demonstration or a
// replay never changes the sound card's calibrated rate and device.
struct StartOptions {
  // The built-in demonstration signal.
  bool demo = false;
  // A recording played in real time; wins over demo when both are given.
  std::string input_file;

  // Unattended observation, each off unless given.
  std::string autosave_dir;                // auto-save the dopplergram into this folder
  bool autosave_png = false;               // as PNG instead of BMP
  bool plots = false;                      // a plot beside each auto-saved picture
  std::string log_file;                    // a peak-log row per column, appended to this file
  bool utc = false;                        // every time shown, saved or logged in UTC
  std::optional<double> duration_seconds;  // then end as Quit does
  // A reference receiver runs: the log has its columns.
  bool reference_columns = false;
  // Channels captured: two when the reference has the second.
  unsigned channels = 1;
  // The station's comment lines (StationCommentLines) a new peak log begins
  // with.
  std::string station_lines;
};

// Before the window opens: the auto-save folder must take files and the peak
// log must open (never truncated). False with a one-line message otherwise;
// log is left empty when no log was asked for.
bool PrepareUnattendedRun(const StartOptions& options, std::unique_ptr<PeakLog>& log,
                          std::string& error);

// The input and unattended switches the command line gives.
StartOptions StartOptionsOf(const CommandLine& command);

// The program's life with its window: the title, the main window with its
// creation steps, the starting state (the kept settings and the command
// line's tuning and title over them), the hidden setup dialog, the message
// loop, and after it the shut-down steps. Quit, closing the window, SIGTERM,
// SIGINT and SIGHUP all end it the same way, the settings written. Returns
// the process's exit status.
int RunApplication(int argc, char** argv, const CommandLine& command);

// VENNOS.INI's place (needs the application object); the kept settings lie
// beside it.
std::filesystem::path SettingsFilePath();
// Where VENNOS.INI is read from: its place, or the program's folder when an
// installed program has a calibration beside it and none in its place yet.
std::filesystem::path SettingsFileReadPath();

// While it exists, SIGTERM, SIGINT and SIGHUP end the running event loops as
// Quit does (SIGINT and SIGHUP only when they were not ignored at start, as in
// a background job or under nohup). The handler only
// writes a byte to a pipe; the event loop reads it.
class QuitOnSignals {
 public:
  QuitOnSignals();
  ~QuitOnSignals();
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  // A signal came: also true when it came before an event loop ran to see it.
  bool Requested() const { return requested_; }

 private:
  void Drain();

  std::unique_ptr<QSocketNotifier> notifier_;
  bool requested_ = false;
};
