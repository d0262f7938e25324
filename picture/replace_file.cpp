#include "picture/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dsp/quoted_name.h"
#include "picture/exclusive_file.h"
#include "picture/sticky_folder.h"

int ReplaceFile(const std::filesystem::path& target, std::string_view bytes) {
  ExclusiveFile file(target);
  file.Write(bytes);
  file.Replace();
  return file.Error();
}

std::string WriteFailure(const std::string& path, int error) {
  return "Cannot write " + QuotedName(path) + ": " + std::strerror(error);
}

namespace {

// The file a name stands for when links are followed, or the name itself.
std::filesystem::path Destination(const std::string& path, LinkAtName links, int& error) {
  error = 0;
  std::filesystem::path target(path);
  if (links == LinkAtName::Follow) {
    // A link to an existing file: that file is replaced. A dangling link
    // is replaced itself, so that no file appears where it points.
    std::error_code failure;
    if (std::filesystem::is_symlink(target, failure) && std::filesystem::exists(target, failure)) {
      target = std::filesystem::canonical(target, failure);
      if (failure) error = failure.value();
    }
  }
  return target;
}

}  // namespace

std::optional<std::string> OutputNameProblem(const std::string& path, LinkAtName links) {
  const std::filesystem::path target(path);
  if (path.empty()) return WriteFailure(path, ENOENT);
  if (!target.has_filename()) return WriteFailure(path, EISDIR);
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) != 0) {
    // A name too long for its folder can never be taken; a missing one can.
    if (errno == ENAMETOOLONG) return WriteFailure(path, errno);
    return std::nullopt;
  }
  if (S_ISLNK(existing.st_mode) || S_ISREG(existing.st_mode)) {
    if (std::optional<std::string> problem = ForeignEntryProblem(path, existing)) return problem;
  }
  // A link is replaced like a file, or followed to a file like any other;
  // one that leads nowhere is replaced itself.
  if (S_ISLNK(existing.st_mode) &&
      (links == LinkAtName::Replace || ::stat(path.c_str(), &existing) != 0))
    return std::nullopt;
  if (S_ISDIR(existing.st_mode)) return WriteFailure(path, EISDIR);
  // Renaming over a device or a pipe would replace the node itself.
  if (!S_ISREG(existing.st_mode))
    return "Cannot write " + QuotedName(path) + ": not a regular file";
  // Renaming over a file needs only a writable folder; respect the
  // protection of a file the user made read-only.
  if (::access(path.c_str(), W_OK) != 0) return WriteFailure(path, errno);
  return std::nullopt;
}

std::optional<std::string> SaveFile(const std::string& path, std::string_view bytes,
                                    LinkAtName links) {
  if (std::optional<std::string> problem = OutputNameProblem(path, links)) return problem;
  int error = 0;
  const std::filesystem::path target = Destination(path, links, error);
  if (error == 0) error = ReplaceFile(target, bytes);
  if (error != 0) return WriteFailure(path, error);
  return std::nullopt;
}
