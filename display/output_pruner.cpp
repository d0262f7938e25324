/*
 * Removes old output files from one folder, first by age and then for free space. The constructor
 * turns the daily log patterns that belong to the folder into regular expressions. Candidates
 * lists the regular files whose names match, oldest first, and Tidy walks that list with a single
 * index, so the space rule goes on where the age rule stopped.
 */
#include "display/output_pruner.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "display/daily_file_name.h"
#include "dsp/quoted_name.h"

namespace fs = std::filesystem;

namespace {

// Matched against the whole name: 20240131-235900-2-plot.png fits, the same name with .tmp after
// it does not. The digits are not checked to be a real date.
const std::regex kPictureName(
    R"(\d{8}-\d{4}(\d{2})?(-\d+)?(\.bmp|\.png|-plot\.png|-stack\.png))");

// The pattern's day files as a regular expression: its fields as digits,
// everything else literally.
std::regex DailyNames(const std::string& pattern) {
  std::string expression;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == 'Y' || pattern[i + 1] == 'm' || pattern[i + 1] == 'd')) {
      // The increment also steps over the field's letter: log-%Y-%m.csv becomes
      // log-\d{4}-\d{2}\.csv.
      expression += pattern[++i] == 'Y' ? R"(\d{4})" : R"(\d{2})";
    } else if (std::string_view(R"(\^$.|?*+()[]{})").find(c) != std::string_view::npos) {
      expression += '\\';
      expression += c;
    } else {
      expression += c;
    }
  }
  return std::regex(expression);
}

// Compares the folders and not their spelling, so a relative and an absolute path can match. An
// error, such as a missing folder, counts as different.
bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

std::string MegabytesText(std::uintmax_t bytes) {
  return std::to_string(bytes / 1'000'000) + " MB";
}

}  // namespace

std::optional<std::uintmax_t> FreeBytes(const fs::path& path) {
  std::error_code error;
  const fs::space_info space = fs::space(path, error);
  if (error) return std::nullopt;
  return space.available;
}

OutputPruner::OutputPruner(fs::path folder, const std::vector<std::string>& log_patterns,
                           Rules rules, Clock now, FreeSpace free_space)
    : folder_(std::move(folder)),
      rules_(rules),
      now_(std::move(now)),
      free_space_(std::move(free_space)) {
  for (const std::string& pattern : log_patterns) {
    const fs::path path(pattern);
    if (!IsDailyPattern(path.filename().string())) continue;
    // A bare file name has no parent path and means the current folder.
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (SameFolder(parent, folder_)) logs_.push_back(DailyNames(path.filename().string()));
  }
}

bool OutputPruner::IsOurs(const std::string& name) const {
  if (std::regex_match(name, kPictureName)) return true;
  return std::any_of(logs_.begin(), logs_.end(),
                     [&](const std::regex& log) { return std::regex_match(name, log); });
}

std::vector<OutputPruner::Candidate> OutputPruner::Candidates() const {
  std::vector<Candidate> found;
  // The newest of each daily log is being added to.
  std::vector<std::optional<Candidate>> newest_logs(logs_.size());
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsOurs(name)) continue;
    std::error_code status_error;
    // symlink_status: a link is never followed, nor removed.
    if (!fs::is_regular_file(it->symlink_status(status_error)) || status_error) continue;
    Candidate candidate{it->path(), it->last_write_time(status_error), it->file_size(status_error)};
    if (status_error) continue;
    found.push_back(candidate);
    // A name may fit several patterns, and each pattern keeps its own newest file.
    for (std::size_t i = 0; i < logs_.size(); ++i) {
      if (!std::regex_match(name, logs_[i])) continue;
      if (!newest_logs[i] || newest_logs[i]->modified < candidate.modified)
        newest_logs[i] = candidate;
    }
  }
  for (Candidate& c : found) {
    c.in_use = std::any_of(newest_logs.begin(), newest_logs.end(),
                           [&](const auto& newest) { return newest && newest->path == c.path; });
  }
  // Tidy depends on this order: its age rule stops at the first file that is recent enough.
  std::sort(found.begin(), found.end(),
            [](const Candidate& a, const Candidate& b) { return a.modified < b.modified; });
  return found;
}

std::optional<std::string> OutputPruner::Tidy() {
  std::vector<Candidate> candidates = Candidates();
  int aged = 0;
  int for_space = 0;
  std::uintmax_t freed = 0;
  std::string failure;
  // True when the file was removed, which the loops add to their counts as 1. A file already gone
  // gives false without an error, and the first failure alone is kept for the line.
  const auto remove = [&](const Candidate& c) {
    std::error_code error;
    if (fs::remove(c.path, error)) {
      freed += c.size;
      return true;
    }
    if (error && failure.empty()) failure = QuotedName(c.path.string()) + ": " + error.message();
    return false;
  };
  std::size_t next = 0;
  if (rules_.keep_days) {
    // File times may count from another epoch than the system clock, so the limit is built on the
    // file clock, shifted by how far now_ is from the system time. With now_ one day behind and
    // keep_days 3, the limit is four days before the file clock's now.
    const auto limit = fs::file_time_type::clock::now() -
                       (std::chrono::system_clock::now() - now_()) -
                       std::chrono::hours(24) * *rules_.keep_days;
    for (; next < candidates.size() && candidates[next].modified < limit; ++next)
      aged += remove(candidates[next]);
  }
  std::optional<std::uintmax_t> free;
  if (rules_.keep_free_bytes) {
    for (; next < candidates.size(); ++next) {
      if (candidates[next].in_use) continue;
      // Asked again before each removal, so the loop stops as soon as enough is free. When the
      // space cannot be known, nothing more is removed.
      free = free_space_(folder_);
      if (!free || *free >= *rules_.keep_free_bytes) break;
      for_space += remove(candidates[next]);
    }
    // The loop's last reading may date from before the last removal, so the line gets a new one.
    if (for_space > 0) free = free_space_(folder_);
  }
  if (aged == 0 && for_space == 0 && failure.empty()) return std::nullopt;
  std::string line = "tidied " + QuotedName(folder_.string()) + ": removed";
  if (aged > 0 || for_space == 0)
    line += " " + std::to_string(aged) + " files older than " +
            std::to_string(rules_.keep_days.value_or(0)) + " days";
  if (for_space > 0) {
    line += std::string(aged > 0 ? " and" : "") + " the " + std::to_string(for_space) +
            " oldest files for --keep-free " + MegabytesText(*rules_.keep_free_bytes);
    if (free) line += " (" + MegabytesText(*free) + " free now)";
  }
  line += ", " + MegabytesText(freed);
  if (!failure.empty()) line += "; could not remove " + failure;
  return line;
}
