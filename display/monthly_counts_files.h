#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/hourly_counts.h"
#include "analysis/station_settings.h"

// What writing the monthly counts files did.
struct CountsFilesWritten {
  std::vector<std::string> files;  // in the order written: each text before its chart
  std::vector<std::string> notes;  // one line each: a file kept aside
  std::optional<std::string> failure;
};

// Writes, for each of the months (year, month), CODE_MMYYYYrmob.TXT and its
// chart CODE_MMYYYY.png into folder, each replaced whole. The hours an
// earlier file of ours for the month counted, which this run did not
// observe, keep their counts (a station that rendered its night in parts, a
// run restarted within the month); a file under the name that is not ours,
// or is cut short, is kept aside as NAME.bad first, never overwritten unseen.
CountsFilesWritten WriteCountsFiles(HourlyCounts counts, const StationSettings& station,
                                    const std::string& folder,
                                    const std::vector<std::pair<int, int>>& months);

// The same for every month the counts touched.
inline CountsFilesWritten WriteMonthlyCounts(const HourlyCounts& counts,
                                             const StationSettings& station,
                                             const std::string& folder) {
  return WriteCountsFiles(counts, station, folder, counts.Months());
}
