#include "picture/appended_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "dsp/quoted_name.h"
#include "picture/replace_file.h"
#include "picture/sticky_folder.h"

namespace {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(std::size_t(written));
  }
  return 0;
}

// How much of a file's start is read for its comment lines and header: far
// more than any station's details take.
constexpr std::size_t kCommentBytes = 1 << 16;

// The text after its leading comment lines; empty when it holds nothing else
// (or a comment line longer than was read).
std::string_view AfterComments(std::string_view text) {
  while (text.starts_with('#')) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  return text;
}

// Whether the text begins with the header line (also when nothing follows it).
bool BeginsWithLine(std::string_view text, const std::string& header) {
  const std::string_view after = text.substr(std::min(text.size(), header.size()));
  return text.starts_with(header) &&
         (after.empty() || after.starts_with('\n') || after.starts_with("\r\n"));
}

// The file's first bytes, as many as a header of that size and its line end
// take, and whether its last byte ends a line. false with the errno in error
// when it cannot be read.
bool ReadEnds(const std::string& path, const struct stat& file, std::size_t header_size,
              std::string& first, bool& ends_with_newline, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    error = errno;
    if (fd >= 0) ::close(fd);
    return false;
  }
  std::string head(header_size + 2, '\0');
  char last = '\n';
  const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  const bool read = got >= 0 && ::pread(fd, &last, 1, file.st_size - 1) == 1;
  error = errno;
  ::close(fd);
  // Another name for the same file is what was opened for writing.
  if (info.st_dev != file.st_dev || info.st_ino != file.st_ino) {
    error = EAGAIN;
    return false;
  }
  if (!read) return false;
  first.assign(head.data(), std::size_t(got));
  ends_with_newline = last == '\n';
  return true;
}

// Opens path to add to it, creating it if need be; a link there is followed
// only when ForeignEntryProblem trusts it. O_NONBLOCK: opening a pipe that
// nobody reads fails at once instead of waiting for a reader. The
// descriptor, or -1 with errno or refusal set.
int OpenToAppend(const std::string& path, std::optional<std::string>& refusal) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::open(path.c_str(), kFlags | O_NOFOLLOW, 0666);
  if (fd >= 0) return fd;
  // A link is refused with ELOOP, or with EACCES by some kernels.
  const int error = errno;
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
    errno = error;
    return -1;
  }
  // A trusted link cannot be swapped by another user in between: a sticky
  // folder lets only its owner and the link's remove it.
  refusal = ForeignEntryProblem(path, link);
  return refusal ? -1 : ::open(path.c_str(), kFlags, 0666);
}

}  // namespace

AppendedFile::~AppendedFile() {
  if (own_fd_ && fd_ >= 0) ::close(fd_);
}

void AppendedFile::Adopt(int fd, std::string name) {
  fd_ = fd;
  own_fd_ = false;
  can_cut_ = false;
  name_ = std::move(name);
}

bool AppendedFile::Open(const std::string& path, const std::string& header,
                        std::string_view what, std::string& error, const std::string& earlier,
                        bool* took_earlier) {
  if (took_earlier != nullptr) *took_earlier = false;
  name_ = path;
  failure_.clear();
  std::optional<std::string> refusal;
  fd_ = OpenToAppend(path, refusal);
  if (fd_ < 0) {
    error = refusal ? *refusal : WriteFailure(path, errno);
    return false;
  }
  own_fd_ = true;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = WriteFailure(path, errno);
    return false;
  }
  std::string start = preamble_ + header + "\n";
  if (S_ISREG(info.st_mode)) {
    can_cut_ = true;
    if (info.st_size > 0) {
      std::string first;
      bool ends_with_newline = false;
      int read_error = 0;
      if (!ReadEnds(path, info, std::max(header.size(), earlier.size()) + kCommentBytes, first,
                    ends_with_newline, read_error)) {
        error = "Cannot read " + QuotedName(path) + ": " + std::strerror(read_error);
        return false;
      }
      const std::string_view rows = AfterComments(first);
      const bool ours = BeginsWithLine(rows, header);
      const bool earlier_ours = !ours && !earlier.empty() && BeginsWithLine(rows, earlier);
      if (took_earlier != nullptr) *took_earlier = earlier_ours;
      if (!ours && !earlier_ours) {
        error = "Cannot add rows to " + QuotedName(path) + ": its first line is not " +
                std::string(what) + " " + header;
        return false;
      }
      // A row cut short by a crash keeps its own line.
      start = ends_with_newline ? "" : "\n";
    }
  }
  if (!start.empty() && !Put(start)) {
    error = failure_;
    return false;
  }
  return true;
}

bool AppendedFile::Put(std::string_view bytes) {
  struct stat before {};
  if (can_cut_ && ::fstat(fd_, &before) != 0) {
    Fail(errno);
    return false;
  }
  const int error = WriteAll(fd_, bytes);
  if (error == 0) return true;
  if (can_cut_) {
    const int cut = ::ftruncate(fd_, before.st_size);
    static_cast<void>(cut);
  }
  Fail(error);
  return false;
}

bool AppendedFile::Close() {
  bool closed = true;
  if (own_fd_ && fd_ >= 0 && ::close(fd_) != 0) {
    Fail(errno);
    closed = false;
  }
  fd_ = -1;
  return closed;
}

void AppendedFile::Fail(int error) {
  failure_ = WriteFailure(name_, error);
}
