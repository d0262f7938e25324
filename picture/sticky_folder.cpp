/*
 * Compares the entry's owner with the effective user and then with the folder's owner, and objects
 * only when both differ in a sticky folder open to everyone.
 */
#include "picture/sticky_folder.h"

#include <unistd.h>

#include <filesystem>

#include "dsp/quoted_name.h"

std::optional<std::string> ForeignEntryProblem(const std::string& path, const struct stat& entry) {
  if (entry.st_uid == ::geteuid()) return std::nullopt;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  struct stat folder {};
  // A bare name has an empty parent path, which means the current folder.
  if (::stat(parent.empty() ? "." : parent.c_str(), &folder) != 0) return std::nullopt;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (!shared || entry.st_uid == folder.st_uid) return std::nullopt;
  return "Cannot write " + QuotedName(path) + ": another user's " +
         (S_ISLNK(entry.st_mode) ? "link" : "file") + " in a sticky folder";
}
