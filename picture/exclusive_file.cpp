#include "picture/exclusive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ExclusiveFile::ExclusiveFile(const std::filesystem::path& target) : target_(target) {
  if (!target.has_filename()) {
    error_ = target.empty() ? ENOENT : EISDIR;
    return;
  }
  // Hidden, and cut so that the name stays within NAME_MAX.
  const std::string name = "." + target.filename().string().substr(0, 100) + ".XXXXXX";
  std::string pattern = target.has_parent_path() ? (target.parent_path() / name).string() : name;
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  temporary_ = pattern;
}

ExclusiveFile::~ExclusiveFile() {
  Discard();
}

bool ExclusiveFile::Write(std::string_view bytes) {
  if (error_ != 0 || fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    bytes.remove_prefix(std::size_t(written));
  }
  return true;
}

bool ExclusiveFile::Finish() {
  if (finished_ || error_ != 0) return error_ == 0;
  finished_ = true;
  // mkstemp makes the file private; the result is a file like any other.
  if (::fchmod(fd_, NewFileMode()) != 0) error_ = errno;
  if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return error_ == 0;
}

bool ExclusiveFile::Replace() {
  if (!Finish()) return false;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
    return false;
  }
  placed_ = true;
  return true;
}

bool ExclusiveFile::TakeName(const std::filesystem::path& name) {
  if (!Finish()) return false;
  if (const int error = RenameWithoutReplacing(temporary_, name); error != 0) {
    // A taken name is no fault of the file: another name may do.
    if (error != EEXIST) error_ = error;
    errno = error;
    return false;
  }
  target_ = name;
  placed_ = true;
  return true;
}

void ExclusiveFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!placed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

int RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link is just as exclusive.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return errno;
  // Without hard links either (FAT): look, then rename.
  struct stat existing {};
  if (::lstat(to.c_str(), &existing) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
