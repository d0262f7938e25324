#include "picture/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(std::size_t(written));
  }
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int ReplaceFile(const std::filesystem::path& target, std::string_view bytes) {
  // Hidden, and cut so that the scratch name stays within NAME_MAX.
  const std::string name = "." + target.filename().string().substr(0, 100) + ".XXXXXX";
  std::string temporary = target.has_parent_path() ? (target.parent_path() / name).string() : name;
  // A fresh, unpredictable name: nothing planted beside the file can redirect the write.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return errno;

  int error = 0;
  if (::fchmod(fd, NewFileMode()) != 0) error = errno;
  if (error == 0 && !WriteAll(fd, bytes)) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}
