/*
 * Wakes a waiting thread through a pipe; several signals may be taken in one drain.
 */
#include "audio/capture_wakeup.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

void MakeNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

CaptureWakeup::CaptureWakeup() {
  if (pipe(fds_) != 0) {
    // A negative descriptor turns Signal and Drain into no-ops.
    fds_[0] = fds_[1] = -1;
    return;
  }
  MakeNonBlocking(fds_[0]);
  MakeNonBlocking(fds_[1]);
}

CaptureWakeup::~CaptureWakeup() {
  for (int fd : fds_)
    if (fd >= 0) close(fd);
}

void CaptureWakeup::Signal() {
  if (fds_[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(fds_[1], &byte, 1);
}

void CaptureWakeup::Drain() {
  if (fds_[0] < 0) return;
  char bytes[64];
  // Ends because the read end does not block: read gives -1 once the pipe is empty.
  while (read(fds_[0], bytes, sizeof bytes) > 0) {
  }
}
