/*
 * Turns a log name with day fields into the name for one day, and checks beforehand that the
 * folder can take such files.
 */
#include "display/daily_file_name.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "dsp/quoted_name.h"

namespace {

bool IsField(std::string_view text, std::size_t at) {
  // A '%' at the very end is no field: the length is checked before the next character is read.
  return text[at] == '%' && at + 1 < text.size() &&
         (text[at + 1] == 'Y' || text[at + 1] == 'm' || text[at + 1] == 'd');
}

}  // namespace

bool IsDailyPattern(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsField(name, i)) return true;
  }
  return false;
}

std::string DailyFileName(std::string_view pattern, const LocalTime& day) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (!IsField(pattern, i)) {
      name += pattern[i];
      continue;
    }
    char field[8];
    // Steps onto the letter, so the loop goes on behind the field: on 7 March 2024
    // peaks-%Y%m%d.csv gives peaks-20240307.csv.
    const char kind = pattern[++i];
    std::snprintf(field, sizeof field, kind == 'Y' ? "%04d" : "%02d",
                  kind == 'Y' ? day.year : kind == 'm' ? day.month : day.day);
    name += field;
  }
  return name;
}

std::optional<std::string> DailyPatternProblem(const std::string& pattern) {
  const std::filesystem::path path(pattern);
  if (IsDailyPattern(path.parent_path().string()))
    return QuotedName(pattern) + ": %Y, %m and %d go in the file's name, not in its folder";
  // A bare file name has no parent path and means the current folder.
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return QuotedName(folder) + " is not a folder";
  // Creating a file in a folder takes both write and search permission.
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return QuotedName(folder) + " cannot be written into: " + std::strerror(errno);
  return std::nullopt;
}
