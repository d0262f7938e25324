/*
 * Turns the echo counter's options and the kept settings into a LiveMeteors ready to run, or into
 * one refusal. PrepareLiveMeteors settles station, settings, counts folder and event log in that
 * order and stops at the first that fails, so the log file is opened only once the rest has
 * passed. StationOfRun picks the station through the same helper but drops its errors.
 */
#include "app/live_meteor_start.h"

#include <filesystem>
#include <optional>

#include "app/render_meteors.h"
#include "display/auto_save.h"
#include "dsp/quoted_name.h"
#include "app/application.h"

namespace {

std::optional<StationSettings> StationOf(const MeteorOptions& options, const KeptSettings& kept,
                                         std::string& error) {
  // A station file replaces the kept station as a whole; the two are not merged field by field.
  if (options.station_file.empty()) return kept.station;
  std::optional<StationSettings> station = ReadStationFile(options.station_file, error);
  if (!station) {
    error = "--station-file " + error;
    return std::nullopt;
  }
  if (std::string problem = StationProblem(*station); !problem.empty()) {
    error = "--station-file " + QuotedName(options.station_file) + ": " + problem;
    return std::nullopt;
  }
  return station;
}

// Where the counts files go; empty: in memory only.
std::optional<std::string> CountsFolderOf(const MeteorOptions& options,
                                          const StationSettings& station, std::string& error,
                                          std::vector<std::string>& notes) {
  // An empty string is a valid answer and nullopt a refusal, so the caller has to test the
  // optional, not the text.
  if (options.counts_dir.empty() && options.log_file.empty()) return std::string();
  const char* no_code = "no station code to name the monthly counts file: give station_code=... "
                        "in vennoscope.conf or --station-file FILE with code=...";
  if (station.code.empty()) {
    // A folder asked for by name cannot be left unused in silence, so the run is refused; one
    // merely implied by the log file costs a note and the run goes on.
    if (!options.counts_dir.empty()) {
      error = std::string("--meteor-counts: ") + no_code;
      return std::nullopt;
    }
    notes.push_back(std::string(no_code) + "; the counts are not written");
    return std::string();
  }
  std::string folder = options.counts_dir;
  if (folder.empty()) {
    folder = std::filesystem::path(options.log_file).parent_path().string();
    // "logs/echoes.csv" gives "logs", but a bare "echoes.csv" has no parent, and an empty folder
    // would mean counts in memory only.
    if (folder.empty()) folder = ".";
  }
  if (std::optional<std::string> problem = AutoSaveFolderProblem(folder)) {
    error = (options.counts_dir.empty() ? "--meteor-log: the counts folder " : "--meteor-counts ") +
            *problem;
    return std::nullopt;
  }
  return folder;
}

}  // namespace

std::unique_ptr<LiveMeteors> PrepareLiveMeteors(const MeteorOptions& options,
                                                const KeptSettings& kept, std::string& error,
                                                std::vector<std::string>& notes) {
  std::optional<StationSettings> station = StationOf(options, kept, error);
  if (!station) return nullptr;
  const std::optional<MeteorSettings> settings =
      MergedMeteorSettings(options, kept.meteor, error);
  if (!settings) return nullptr;
  std::optional<std::string> folder = CountsFolderOf(options, *station, error, notes);
  if (!folder) return nullptr;
  auto log = std::make_unique<MeteorEventLog>();
  log->SetStationLines(StationCommentLines(*station));
  if (!options.log_file.empty() && !log->Open(options.log_file, error)) {
    error = "--meteor-log: " + error;
    return nullptr;
  }
  // Moves the station and folder away, so whatever reads them, such as the station code check and
  // the log's comment lines, has to come before.
  auto meteors = std::make_unique<LiveMeteors>(*settings, std::move(*station), std::move(*folder));
  if (!options.log_file.empty()) meteors->SetEventLog(std::move(log));
  return meteors;
}

StationSettings StationOfRun(const MeteorOptions& options) {
  KeptSettings kept;
  if (options.station_file.empty()) {
    std::vector<std::string> ignored;
    ReadKeptSettingsFile(SettingsFilePath().parent_path() / kKeptSettingsFileName, kept, ignored);
  }
  std::string error;
  // A refused station file gives default settings here, not a failure.
  return StationOf(options, kept, error).value_or(StationSettings{});
}
