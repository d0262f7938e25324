#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/meteor_options.h"
#include "display/meteor_watch.h"
#include "display/monthly_counts_files.h"

#include "analysis/hourly_counts.h"
#include "analysis/meteor_event.h"
#include "analysis/station_settings.h"
#include "picture/exclusive_file.h"

// The echo counter's event log of a render: the header, then a row for each
// event as it ends, written to the set's file in large writes.
class RenderMeteorLog final : public MeteorEventSink {
 public:
  // station_lines (StationCommentLines) go before the header.
  RenderMeteorLog(ExclusiveFile& file, const std::string& station_lines);
  void OnMeteorEvent(const MeteorEvent& event) override;
  // Writes what is buffered; false when the file could not take it (the
  // file's Error() says why).
  bool Flush();

 private:
  ExclusiveFile& file_;
  std::string buffer_;
};

// The station from a file of KEY=VALUE lines (the keys of SetStationValue;
// blank lines and lines starting with # are skipped). Nothing, with one
// line naming the file and the line, when it cannot be read or a line is
// not right.
std::optional<StationSettings> ReadStationFile(const std::string& path, std::string& error);

class RenderOutputs;

// A render's echo counting, as --meteors and its options ask.
struct MeteorCounting {
  StationSettings station;
  // Where the monthly counts files go; empty when no station code was given
  // (no file can be named then).
  std::string counts_folder;
  std::unique_ptr<RenderMeteorLog> log;
  std::unique_ptr<MeteorWatch> watch;
};

// Before the outputs are opened: reads the station file, checks the counts
// folder (refused when --meteor-counts has no station code to name its
// file) and adds the event log to the outputs. Empty, or the one-line
// refusal (exit status 2).
std::string PrepareMeteorCounting(const MeteorOptions& options, const std::string& out_prefix,
                                  RenderOutputs& outputs, MeteorCounting& counting);
// Once the outputs are open: the event log's header and the detector.
void StartMeteorCounting(const MeteorOptions& options, RenderOutputs& outputs,
                         MeteorCounting& counting);
// After the render's own files are in place: the monthly counts files, a
// line on err for each file kept aside or when no station code named them.
// The message when one could not be written.
std::optional<std::string> FinishMeteorCounting(MeteorCounting& counting, std::ostream& err);
