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

// A new, empty file under a fresh hidden name beside target: its descriptor,
// or -1 with errno set.
int CreateHidden(const std::filesystem::path& target, std::filesystem::path& created) {
  // Cut so that the name stays within NAME_MAX.
  const std::string name = "." + target.filename().string().substr(0, 100) + ".XXXXXX";
  std::string pattern = target.has_parent_path() ? (target.parent_path() / name).string() : name;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) created = pattern;
  return fd;
}

}  // namespace

ExclusiveFile::ExclusiveFile(const std::filesystem::path& target) : target_(target) {
  if (!target.has_filename()) {
    error_ = target.empty() ? ENOENT : EISDIR;
    return;
  }
  fd_ = CreateHidden(target, temporary_);
  if (fd_ < 0) error_ = errno;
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

bool ExclusiveFile::Place() {
  if (!Finish()) return false;
  int error = RenameWithoutReplacing(temporary_, target_);
  if (error == EEXIST) error = SwapIn();
  if (error != 0) {
    error_ = error;
    return false;
  }
  placed_ = true;
  return true;
}

// The new file under the target's name and the one that stood there under a
// hidden name: in one step where the file system can exchange two names.
int ExclusiveFile::SwapIn() {
  struct stat existing {};
  if (::lstat(target_.c_str(), &existing) != 0) return errno;
  if (S_ISDIR(existing.st_mode)) return EISDIR;
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    earlier_ = temporary_;
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // Without the exchange the name is free for a moment between two renames.
  std::filesystem::path aside;
  const int fd = CreateHidden(target_, aside);
  if (fd < 0) return errno;
  ::close(fd);
  if (::rename(target_.c_str(), aside.c_str()) != 0) {
    const int error = errno;
    ::unlink(aside.c_str());
    return error;
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::rename(aside.c_str(), target_.c_str());
    return error;
  }
  earlier_ = aside;
  return 0;
}

bool ExclusiveFile::PutBack() {
  if (!placed_) return true;
  // Either way the new file, ours, goes: replaced by the earlier one, or
  // removed from a name that was free.
  const int put = earlier_.empty() ? ::unlink(target_.c_str())
                                   : ::rename(earlier_.c_str(), target_.c_str());
  if (put != 0) return false;
  earlier_.clear();
  temporary_.clear();
  placed_ = false;
  return true;
}

void ExclusiveFile::DropEarlier() {
  if (!earlier_.empty()) ::unlink(earlier_.c_str());
  earlier_.clear();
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
