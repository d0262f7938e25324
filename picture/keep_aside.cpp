/*
 * Tries the numbered names in order until one rename succeeds, leaving it to the rename to find
 * out whether a name is free.
 */
#include "picture/keep_aside.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "dsp/quoted_name.h"
#include "picture/exclusive_file.h"

std::optional<std::string> KeepAside(const std::filesystem::path& path, std::string& kept_as) {
  kept_as.clear();
  struct stat info {};
  // lstat looks at a link itself, so a dangling link still counts as something to keep.
  if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
  constexpr int kNames = 1000;
  for (int n = 1; n <= kNames; ++n) {
    std::string name = path.string() + ".bad";
    if (n > 1) name += "-" + std::to_string(n);
    const int error = RenameWithoutReplacing(path, name);
    if (error == 0) {
      kept_as = name;
      return std::nullopt;
    }
    // Only a taken name leads to the next number: with x.bad present, n = 2 tries x.bad-2.
    if (error != EEXIST)
      return "Cannot keep " + QuotedName(path.string()) + " as " + QuotedName(name) + ": " +
             std::error_code(error, std::generic_category()).message();
  }
  return "Cannot keep " + QuotedName(path.string()) + ": " + std::to_string(kNames) +
         " earlier copies are there";
}
