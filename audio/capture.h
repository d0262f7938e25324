#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "audio/buffer_filler.h"
#include "audio/buffer_ring.h"
#include "audio/capture_buffer.h"
#include "audio/capture_wakeup.h"
#include "audio/wave_format.h"
#include "dsp/extended.h"

class CaptureBackend;
class CaptureDevice;
class CaptureObserver;
class PortAudioBackend;
class SampleSink;

// Handle of an open capture; 0 while it is closed. Each open gets a new one.
using CaptureHandle = std::uint32_t;

// A watchdog's limit: a device that failed or has stopped on its own and sent
// nothing for this long is closed and reported.
inline constexpr std::chrono::seconds kSilentDeviceLimit{5};

// One input as the program sees it: a device of a backend, opened in the
// nominal format, its 64 buffers passing between the device's thread and the
// user-interface thread, and what it has to report. Any number can exist at
// once, each with its own backend, buffers and wake-up pipe. Everything but
// the device's filling of the buffers happens on one (the user-interface)
// thread.
class Capture {
 public:
  // A null backend stands for the sound cards, a null observer for nobody
  // to tell.
  explicit Capture(CaptureBackend* backend = nullptr, CaptureObserver* observer = nullptr);
  // Closes the device first: no device thread outlives the buffers.
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Opens device device_index of the backend for Format() and queues the 64
  // buffers. Does nothing when already open or when sample_rate (the
  // receiver's calibrated rate) is 0. Throws std::out_of_range("Range check
  // error") for a negative device number; a refused open goes to the
  // observer's error box as "SOUNDCARD: " and the platform's text.
  void Open(std::int32_t device_index, Extended sample_rate);

  // While set, opens are retries of a lost device: a refused one is not
  // reported, and the sound libraries keep their messages to themselves.
  void SetRetrying(bool retrying) { retrying_ = retrying; }

  // Stops the device; every buffer it holds is handed back (the one being
  // filled with what it has, the rest empty) and still delivered afterwards.
  void Close();

  bool IsOpen() const { return handle_ != 0; }
  // The open device's rate and conversion as its backend tells them; empty
  // while closed or where the backend says nothing.
  const std::string& OpenedDescription() const { return description_; }
  // Whether any open has succeeded yet.
  bool EverOpened() const { return last_handle_ != 0; }
  CaptureHandle Handle() const { return handle_; }

  // Feeds the recorded samples of one buffer to the sink, in order, and hands
  // the buffer back to the capture now open.
  void DeliverBuffer(CaptureBuffer* buffer, SampleSink& sink);

  // Queues a buffer at the capture with that handle. False, and nothing done,
  // when the handle is not the open capture's, or the buffer is not prepared
  // or is still queued.
  bool AddBuffer(CaptureHandle handle, CaptureBuffer* buffer);

  // The user-interface thread's side: takes the filled buffers (at most 64 a
  // call, so that a fast device cannot hold the thread), runs DeliverBuffer
  // for each into the sink, reports lost samples, closes a device that
  // failed, and tells the observer when the input has ended and all it gave
  // is delivered. Returns how many buffers were delivered.
  int DeliverBuffers(SampleSink& sink);

  // The watchdog, every second or so: see kSilentDeviceLimit.
  void Check(std::chrono::steady_clock::time_point now);

  // Drops the filled buffers not yet delivered; for shut-down, after the close.
  void DiscardBuffers();

  // Whether any sample delivered since the last call was not zero: digital
  // silence (a muted card, a capture switch off) delivers zeros only.
  bool TakeHeard() { return std::exchange(heard_, false); }

  // Buffers delivered since the capture was made: a count that stands still
  // while the device is open tells a capture that hangs.
  std::uint64_t BuffersDelivered() const { return buffers_delivered_; }

  // The pipe end that becomes readable when buffers wait; -1 without a pipe.
  int WakeFd() const { return wakeup_.ReadFd(); }

  // Frames: with two channels, a sample of each.
  std::uint64_t SamplesLost() const { return filler_.SamplesLost() / format_.channels; }

  // Null stops the reports.
  void SetObserver(CaptureObserver* observer) { observer_ = observer; }

  // The input behind the next open and the device list; null returns to the
  // sound cards. Change it only while the capture is closed.
  void SetBackend(CaptureBackend* backend) { backend_ = backend; }
  CaptureBackend& Backend();
  // The backend's input devices; an entry's position is its device number.
  std::vector<std::string> DeviceNames();

  // PCM, one channel (or two), the nominal 8000 frames a second of 16 bits.
  const PcmWaveFormat& Format() const { return format_; }
  // Two channels deliver interleaved frames, the first channel's sample
  // first, whole in every buffer. Change it only while the capture is closed.
  void SetChannels(std::uint16_t channels) { format_ = NominalCaptureFormat(channels); }

  // The buffers, in the order an open queues them.
  std::span<CaptureBuffer, kCaptureBufferCount> Buffers() { return buffers_; }

 private:
  void ShowError(const std::string& text);
  void ReportLosses();
  void ResetDevice();
  void LoseDevice(const std::string& text);

  PcmWaveFormat format_ = NominalCaptureFormat();
  CaptureWakeup wakeup_;
  BufferRing free_;
  BufferRing filled_;
  BufferFiller filler_{free_, filled_, wakeup_};
  std::array<std::array<std::int16_t, kCaptureBufferSamples>, kCaptureBufferCount> samples_{};
  std::array<CaptureBuffer, kCaptureBufferCount> buffers_{};

  CaptureBackend* backend_ = nullptr;
  CaptureObserver* observer_ = nullptr;
  // Made on first use when no backend is given; before device_, which may
  // hold one of its streams.
  std::unique_ptr<PortAudioBackend> sound_cards_;
  std::unique_ptr<CaptureDevice> device_;
  CaptureHandle handle_ = 0;
  std::string description_;
  CaptureHandle last_handle_ = 0;
  std::uint64_t reported_lost_ = 0;
  std::uint64_t buffers_delivered_ = 0;
  bool heard_ = false;
  bool end_told_ = false;
  std::chrono::steady_clock::time_point last_delivery_;
  bool delivering_ = false;
  bool retrying_ = false;
};
