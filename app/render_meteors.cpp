/*
 * Carries echo counting through a render in three steps: PrepareMeteorCounting settles the
 * station, the counts folder and the extra output, StartMeteorCounting connects the detector to an
 * event log on that output, and FinishMeteorCounting turns the detector's counts into monthly
 * files. The steps share one MeteorCounting and must run in that order, since the later ones use
 * the folder, log and watch set before them. Refusals and failures go back to the caller as text.
 */
#include "app/render_meteors.h"

#include <filesystem>
#include <fstream>

#include "app/render_outputs.h"
#include "display/auto_save.h"
#include "display/message_prefix.h"
#include "display/monthly_counts_files.h"
#include "dsp/quoted_name.h"

namespace {

constexpr std::size_t kLogBuffer = 1 << 16;

}  // namespace

RenderMeteorLog::RenderMeteorLog(ExclusiveFile& file, const std::string& station_lines)
    : file_(file) {
  buffer_ = station_lines + std::string(kMeteorLogHeader) + "\n";
}

void RenderMeteorLog::OnMeteorEvent(const MeteorEvent& event) {
  buffer_ += MeteorEventRow(event);
  buffer_ += '\n';
  // Rows gather until the buffer holds 65536 bytes; a smaller remainder stays in memory until a
  // caller runs Flush, since the destructor writes nothing.
  if (buffer_.size() >= kLogBuffer) Flush();
}

bool RenderMeteorLog::Flush() {
  const bool written = file_.Write(buffer_);
  // Cleared after a failed write too, so those rows are not tried again.
  buffer_.clear();
  return written;
}

std::optional<StationSettings> ReadStationFile(const std::string& path, std::string& error) {
  std::error_code status;
  // A missing file would otherwise read as one without lines and pass for a station with nothing
  // set.
  if (!std::filesystem::is_regular_file(path, status)) {
    error = QuotedName(path) + " is not a file that can be read";
    return std::nullopt;
  }
  std::ifstream in(path);
  StationSettings station;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Done before the blank test, so that an empty line of a CRLF file counts as blank and no
    // value ends in a carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first = splits the line: "name=a=b" gives the key "name" and the value "a=b". Spaces
    // around it are kept.
    const std::size_t equals = line.find('=');
    const std::string where = QuotedName(path) + " line " + std::to_string(number) + ": ";
    if (equals == std::string::npos) {
      error = where + "not KEY=VALUE";
      return std::nullopt;
    }
    if (std::string problem = SetStationValue(station, line.substr(0, equals), line.substr(equals + 1));
        !problem.empty()) {
      error = where + problem;
      return std::nullopt;
    }
  }
  return station;
}

std::string PrepareMeteorCounting(const MeteorOptions& options, const std::string& out_prefix,
                                  RenderOutputs& outputs, MeteorCounting& counting) {
  if (!options.station_file.empty()) {
    std::string error;
    std::optional<StationSettings> station = ReadStationFile(options.station_file, error);
    if (!station) return "--station-file " + error;
    if (std::string problem = StationProblem(*station); !problem.empty())
      return "--station-file " + QuotedName(options.station_file) + ": " + problem;
    counting.station = std::move(*station);
  }
  // A folder asked for is checked whatever else is wrong: an hour of work
  // must not end in a folder that takes no file.
  if (!options.counts_dir.empty()) {
    if (std::optional<std::string> problem = AutoSaveFolderProblem(options.counts_dir))
      return "--meteor-counts " + *problem;
    // The file asked for could not be named: refused rather than a run that
    // ends well without it.
    if (counting.station.code.empty())
      return "--meteor-counts: no station code to name the monthly counts file: give "
             "--station-file FILE with code=...";
  }
  if (!counting.station.code.empty()) {
    // Beside the event log unless asked elsewhere.
    std::string folder = options.counts_dir;
    if (folder.empty()) {
      // A prefix of out/night gives the folder out; a bare night has no parent, so the current
      // folder stands in.
      folder = std::filesystem::path(out_prefix + "-meteors.csv").parent_path().string();
      if (folder.empty()) folder = ".";
      if (std::optional<std::string> problem = AutoSaveFolderProblem(folder))
        return "--meteor-counts " + *problem;
    }
    counting.counts_folder = folder;
  }
  // Comes last, so that a refusal above leaves the outputs without a meteor log.
  outputs.AddMeteorLog();
  return {};
}

void StartMeteorCounting(const MeteorOptions& options, RenderOutputs& outputs,
                         MeteorCounting& counting) {
  counting.log = std::make_unique<RenderMeteorLog>(*outputs.MeteorLog(),
                                                   StationCommentLines(counting.station));
  // The watch is handed the log, so the log must exist first; MeteorCounting declares it first as
  // well, which destroys it after the watch.
  counting.watch = std::make_unique<MeteorWatch>(options.settings, *counting.log);
}

std::optional<std::string> FinishMeteorCounting(MeteorCounting& counting, std::ostream& err) {
  if (counting.counts_folder.empty()) {
    err << kMessagePrefix
        << "no station code, so no monthly counts file was written (give "
           "--station-file FILE with code=...)\n";
    return std::nullopt;
  }
  CountsFilesWritten written =
      WriteMonthlyCounts(counting.watch->Counts(), counting.station, counting.counts_folder);
  // The notes are printed even when a failure is returned with them.
  for (const std::string& note : written.notes) err << kMessagePrefix << note << "\n";
  return written.failure;
}
