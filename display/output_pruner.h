#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// --keep-days and --keep-free: removes from the auto-save folder the files
// this program writes there, and nothing else. A file is the program's when
// it is a regular file (never a link, a folder or anything else) directly in
// the folder whose name is one of auto-save's (YYYYMMDD-HHMMSS or, on the
// clock, YYYYMMDD-HHMM, either with -N, as .bmp or .png, -plot.png or
// -stack.png) or a day's file of a daily log pattern whose folder it is.
class OutputPruner {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // The bytes free to this user on the folder's file system; none when
  // they cannot be known (then --keep-free does nothing).
  using FreeSpace = std::function<std::optional<std::uintmax_t>(const std::filesystem::path&)>;

  struct Rules {
    std::optional<int> keep_days;
    std::optional<std::uintmax_t> keep_free_bytes;
  };

  // log_patterns: the --log and --meteor-log names; those with date fields
  // and in the folder name daily files to keep tidy too.
  OutputPruner(std::filesystem::path folder, const std::vector<std::string>& log_patterns,
               Rules rules, Clock now, FreeSpace free_space);

  // One pass: files modified more than keep_days days ago, then, while free
  // space is below keep_free, the oldest left but the newest file of each
  // daily log (the one being added to). Returns the one line that
  // tells what was removed, or nothing when nothing was.
  std::optional<std::string> Tidy();

  // Whether name is one this program writes into the folder.
  bool IsOurs(const std::string& name) const;

 private:
  struct Candidate {
    std::filesystem::path path;
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    bool in_use = false;  // the newest day's file of a daily log
  };
  std::vector<Candidate> Candidates() const;

  std::filesystem::path folder_;
  std::vector<std::regex> logs_;
  Rules rules_;
  Clock now_;
  FreeSpace free_space_;
};

// The free space of the file system that holds path, as the system tells it.
std::optional<std::uintmax_t> FreeBytes(const std::filesystem::path& path);
