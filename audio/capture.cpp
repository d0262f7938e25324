/*
 * Carries samples from a backend's device to a sink on the user-interface thread. Open queues the
 * buffers in free_, the device fills them through filler_, and they come back through filled_.
 * DeliverBuffers pops them there, DeliverBuffer decodes each into the sink, and AddBuffer queues
 * it again. A close stops the device first and leaves its buffers in filled_, so a later
 * DeliverBuffers still finds them.
 */
#include "audio/capture.h"

#include <algorithm>
#include <stdexcept>

#include "audio/capture_backend.h"
#include "audio/capture_observer.h"
#include "audio/portaudio_backend.h"
#include "dsp/sample_sink.h"

Capture::Capture(CaptureBackend* backend, CaptureObserver* observer)
    : backend_(backend), observer_(observer) {
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    // As 16-bit words, so that the devices may write samples into them.
    buffers_[i].data = reinterpret_cast<char*>(samples_[i].data());
    buffers_[i].capacityBytes = kCaptureBufferBytes;
  }
}

Capture::~Capture() {
  Close();
}

void Capture::Open(std::int32_t device_index, Extended sample_rate) {
  // The rate is only tested for 0; the device itself is opened in format_.
  if (IsOpen() || sample_rate == 0) return;
  if (device_index < 0) throw std::out_of_range("Range check error");

  // A failure left from the last device would make DeliverBuffers or Check close the new one at
  // once.
  filler_.ClearFailure();
  end_told_ = false;
  CaptureBackend& backend = Backend();
  backend.SetQuiet(retrying_);
  CaptureOpenResult result = backend.Open(device_index, format_, filler_);
  if (!result.device) {
    if (!retrying_) ShowError(result.error);
    return;
  }
  device_ = std::move(result.device);
  description_ = std::move(result.description);
  // 0 means closed, so the count skips it when it wraps: 4294967295 is followed by 1.
  if (++last_handle_ == 0) ++last_handle_;
  handle_ = last_handle_;
  for (CaptureBuffer& buffer : buffers_) {
    buffer.flags |= kBufferPrepared;
    // Needs handle_ and kBufferPrepared set. A buffer still waiting in filled_ since the last
    // close is refused here and joins when it has been delivered.
    AddBuffer(handle_, &buffer);
  }
  // Without this, Check would measure the silence from a delivery before this open.
  last_delivery_ = std::chrono::steady_clock::now();
  device_->Start();
}

void Capture::Close() {
  if (!IsOpen()) return;
  ResetDevice();
  // kBufferQueued stays set, because the buffers may still wait in filled_.
  for (CaptureBuffer& buffer : buffers_) buffer.flags &= ~kBufferPrepared;
  device_.reset();
  description_.clear();
  handle_ = 0;
}

void Capture::DeliverBuffer(CaptureBuffer* buffer, SampleSink& sink) {
  if (!buffer) return;
  const std::uint32_t bytes = std::min(buffer->bytesRecorded, buffer->capacityBytes);
  const auto* data = reinterpret_cast<const unsigned char*>(buffer->data);
  // Little-endian words, whatever the processor; a block at a time.
  std::array<std::int16_t, kCaptureBufferSamples> samples;
  std::size_t count = 0;
  unsigned char any = 0;
  // An odd last byte is dropped: 5 bytes give two samples.
  for (std::uint32_t i = 0; i + 1 < bytes; i += 2) {
    any |= data[i] | data[i + 1];
    // The low byte comes first: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF gives -1.
    samples[count++] = static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
    if (count == samples.size()) {
      heard_ = heard_ || any != 0;
      sink.ProcessSamples(samples);
      count = 0;
    }
  }
  heard_ = heard_ || any != 0;
  if (count > 0) sink.ProcessSamples(std::span(samples.data(), count));
  // After a close handle_ is 0, so the buffer is refused and rests until the next open.
  AddBuffer(handle_, buffer);
}

bool Capture::AddBuffer(CaptureHandle handle, CaptureBuffer* buffer) {
  if (handle == 0 || handle != handle_ || !buffer) return false;
  if (!(buffer->flags & kBufferPrepared) || (buffer->flags & kBufferQueued)) return false;
  buffer->flags |= kBufferQueued;
  buffer->bytesRecorded = 0;
  return free_.Push(buffer);
}

int Capture::DeliverBuffers(SampleSink& sink) {
  // Should anything below ever run an event loop (a modal box), that loop
  // must not deliver the next buffer in the middle of this one.
  if (delivering_) return 0;
  int delivered = 0;
  {
    delivering_ = true;
    // Clears the flag even when the sink throws. It does so at the end of this block, so an event
    // loop run by the reports below can deliver again.
    struct Done {
      bool& delivering;
      ~Done() { delivering = false; }
    } done{delivering_};
    wakeup_.Drain();
    while (delivered < kCaptureBufferCount) {
      CaptureBuffer* buffer = filled_.Pop();
      if (!buffer) break;
      // Must come before DeliverBuffer, whose AddBuffer refuses a buffer still marked as queued.
      buffer->flags &= ~kBufferQueued;
      ++delivered;
      DeliverBuffer(buffer, sink);
    }
    buffers_delivered_ += std::uint64_t(delivered);
    if (delivered > 0) {
      last_delivery_ = std::chrono::steady_clock::now();
      // More may be waiting; make sure the next turn of the event loop looks.
      if (filled_.Size() > 0) wakeup_.Signal();
    }
  }

  ReportLosses();
  if (IsOpen() && filler_.Failed()) {
    LoseDevice(filler_.FailureText());
  } else if (IsOpen() && !end_told_ && filler_.Ended() && filled_.Size() == 0) {
    // Set before the call, so that an event loop run by the observer does not tell the end twice.
    end_told_ = true;
    if (observer_) observer_->InputEnded();
  }
  return delivered;
}

void Capture::Check(std::chrono::steady_clock::time_point now) {
  ReportLosses();
  if (!IsOpen()) return;
  // A failure closes the device at once. Silence alone does not: after the limit the device must
  // also say that it is no longer active.
  if (filler_.Failed()) {
    LoseDevice(filler_.FailureText());
  } else if (now - last_delivery_ >= kSilentDeviceLimit && !device_->Active()) {
    LoseDevice(kDeviceStoppedText);
  }
}

// A buffer dropped with its queued flag still set would be refused by every later open.
void Capture::DiscardBuffers() {
  while (CaptureBuffer* buffer = filled_.Pop()) buffer->flags &= ~kBufferQueued;
}

CaptureBackend& Capture::Backend() {
  if (backend_) return *backend_;
  if (!sound_cards_) sound_cards_ = std::make_unique<PortAudioBackend>();
  return *sound_cards_;
}

std::vector<std::string> Capture::DeviceNames() {
  return Backend().DeviceNames();
}

void Capture::ShowError(const std::string& text) {
  if (observer_) observer_->ErrorBox("SOUNDCARD: " + text);
}

void Capture::ReportLosses() {
  // Read once, since the device's thread may add losses meanwhile: the total compared, kept and
  // told must be the same.
  const std::uint64_t lost = SamplesLost();
  if (lost == reported_lost_) return;
  reported_lost_ = lost;
  if (observer_) observer_->SamplesLost(lost);
}

// Everything the device holds comes back as if recorded: the partly filled
// buffer first, with its bytes, then the queued ones, empty.
void Capture::ResetDevice() {
  // Only after this may this thread pop free_ and push filled_, which are the device thread's
  // roles while it runs.
  device_->Stop();
  if (CaptureBuffer* partial = filler_.TakeCurrent()) filled_.Push(partial);
  while (CaptureBuffer* queued = free_.Pop()) {
    queued->bytesRecorded = 0;
    filled_.Push(queued);
  }
  // The stopped device signals no more, so this wakes the event loop for the buffers just handed
  // back.
  wakeup_.Signal();
}

// Closes before the box opens, so that an event loop run by the box does not meet the same failure
// again.
void Capture::LoseDevice(const std::string& text) {
  Close();
  ShowError(text);
}
