/*
 * Plays a source in real time on a thread of its own. Each period Run has Produce move one portion
 * from the source to the filler, until Stop is called or the source gives no more.
 */
#include "audio/paced_device.h"

#include <algorithm>
#include <span>

void PacedDevice::Start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void PacedDevice::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that Run cannot miss it between its test and its sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PacedDevice::Run() {
  auto deadline = std::chrono::steady_clock::now() + kPeriod;
  std::unique_lock lock(mutex_);
  while (!wake_.wait_until(lock, deadline, [this] { return stopping_; })) {
    lock.unlock();
    const bool more = Produce();
    lock.lock();
    if (!more) {
      // Once the source is done the thread idles here until Stop joins it.
      wake_.wait(lock, [this] { return stopping_; });
      return;
    }
    // Counted from the last deadline, not from now, so a late turn is caught up.
    deadline += kPeriod;
  }
}

bool PacedDevice::Produce() {
  std::size_t wanted = kCaptureBufferSamples * channels_;
  while (wanted > 0) {
    const std::span<std::int16_t> space = filler_.Space();
    std::size_t got = 0;
    std::size_t asked = 0;
    if (space.empty()) {
      // Without a free buffer the source is still read, to keep time, and its samples count as
      // lost.
      asked = wanted;
      got = FillFully(discard_.data(), asked);
      filler_.Lose(got);
    } else {
      asked = std::min(wanted, space.size());
      got = FillFully(space.data(), asked);
      filler_.Commit(got);
    }
    if (got < asked) {
      filler_.Flush();
      const std::string error = source_.Error();
      if (error.empty()) {
        filler_.End();
      } else {
        filler_.Fail(error);
      }
      return false;
    }
    wanted -= got;
  }
  return true;
}

std::size_t PacedDevice::FillFully(std::int16_t* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const std::size_t got = source_.Fill(out + done, count - done);
    // A short read is not the end; only 0 is.
    if (got == 0) break;
    done += got;
  }
  return done;
}
