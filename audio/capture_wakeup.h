#pragma once

// Wakes the user-interface thread when a buffer is ready: a byte written to a
// pipe, which a socket notifier watches. Writing never blocks: when the pipe
// is full the reader is awake already.
class CaptureWakeup {
 public:
  CaptureWakeup();
  ~CaptureWakeup();
  CaptureWakeup(const CaptureWakeup&) = delete;
  CaptureWakeup& operator=(const CaptureWakeup&) = delete;

  // Safe from any thread, also from the audio callback.
  void Signal();
  // Empties the pipe; the reader calls it before it looks at the queue, so
  // that a signal given after the look is not lost.
  void Drain();
  // -1 if no pipe could be made.
  int ReadFd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};
