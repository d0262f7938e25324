/*
 * Writes a text file of hourly counts and then its chart for one month after another. An earlier
 * text file is dealt with before its name is written again: its table is merged into the counts,
 * or the file is moved aside when it does not parse. The first failure ends the work, and the
 * result still lists the files written up to then.
 */
#include "display/monthly_counts_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/rmob_file.h"
#include "display/month_chart.h"
#include "dsp/quoted_name.h"
#include "picture/keep_aside.h"
#include "picture/picture_file.h"
#include "picture/replace_file.h"

namespace {

// A month's counts file is a few kilobytes; more is not one of ours.
constexpr std::uintmax_t kLargestCountsFile = 1 << 16;

// March 2024 gives CODE_032024.png. The suffix is then 11 characters, within the 16 of the buffer.
std::string CountsChartName(const std::string& code, int year, int month) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "_%02d%04d.png", month, year);
  return code + suffix;
}

// The file's bytes when it is a regular file of a counts file's size.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // Empty text, unlike none, tells the caller that a file is there. A size that cannot be read
  // comes back as the largest value, so it ends here too.
  if (std::filesystem::file_size(path, error) > kLargestCountsFile) return std::string();
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// counts is taken by value, so merging earlier files into it leaves the caller's counts as they
// were.
CountsFilesWritten WriteCountsFiles(HourlyCounts counts, const StationSettings& station,
                                    const std::string& folder,
                                    const std::vector<std::pair<int, int>>& months) {
  CountsFilesWritten result;
  const std::filesystem::path base(folder.empty() ? "." : folder);
  for (const auto& [year, month] : months) {
    const std::filesystem::path text_path = base / RmobFileName(station.code, year, month);
    if (const std::optional<std::string> earlier = ReadSmallFile(text_path)) {
      if (const std::optional<MonthTable> table = ReadRmobText(*earlier, year, month)) {
        counts.KeepEarlier(*table);
      } else {
        std::string kept_as;
        // If the file cannot be moved aside, the work stops before the write that would replace
        // it.
        if (std::optional<std::string> failure = KeepAside(text_path, kept_as)) {
          result.failure = *failure;
          return result;
        }
        result.notes.push_back(QuotedName(text_path.string()) +
                               " was not a complete counts file of this program's for the month; "
                               "kept as " + QuotedName(kept_as));
      }
    }
    const MonthTable table = counts.Month(year, month);
    if (auto failure = SaveFile(text_path.string(), RmobText(table, station), LinkAtName::Replace)) {
      result.failure = *failure;
      return result;
    }
    result.files.push_back(text_path.string());
    const std::string chart_path = (base / CountsChartName(station.code, year, month)).string();
    if (auto failure = WritePictureFile(MonthChart(table, station), chart_path, LinkAtName::Replace)) {
      result.failure = *failure;
      return result;
    }
    result.files.push_back(chart_path);
  }
  return result;
}
