/*
 * Passes buffers in a circle between a capture device and the user-interface thread.
 * AddCaptureBuffer puts a prepared buffer in g_free, the device fills it through g_filler, and
 * DeliverCaptureBuffers takes it from g_filled, feeds its samples to the sink and queues it again.
 * kBufferQueued stays set from queuing until delivery or discard, which keeps a buffer from being
 * in the circle twice. A close moves what the device held to g_filled, so those samples can still
 * be delivered while WaveIn is 0.
 */
#include "audio/soundcard.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "audio/buffer_filler.h"
#include "audio/buffer_ring.h"
#include "audio/capture_backend.h"
#include "audio/capture_observer.h"
#include "audio/capture_wakeup.h"
#include "audio/portaudio_backend.h"
#include "audio/wave_format.h"
#include "dsp/sample_sink.h"

CaptureHandle WaveIn = 0;

namespace {

CaptureWakeup& Wakeup() {
  static CaptureWakeup wakeup;
  return wakeup;
}

BufferRing g_free;
BufferRing g_filled;
BufferFiller g_filler(g_free, g_filled, Wakeup());
std::unique_ptr<CaptureDevice> g_device;
CaptureHandle g_last_handle = 0;
CaptureBackend* g_backend = nullptr;
CaptureObserver* g_observer = nullptr;
std::uint64_t g_reported_lost = 0;
std::chrono::steady_clock::time_point g_last_delivery;
bool g_delivering = false;

void ShowError(const std::string& text) {
  if (g_observer) g_observer->ErrorBox("SOUNDCARD: " + text);
}

void ReportLosses() {
  const std::uint64_t lost = g_filler.SamplesLost();
  if (lost == g_reported_lost) return;
  g_reported_lost = lost;
  if (g_observer) g_observer->SamplesLost(lost);
}

void PrepareHeader(CaptureBuffer& header) {
  if (header.data) header.flags |= kBufferPrepared;
}

void UnprepareHeader(CaptureBuffer& header) {
  header.flags &= ~kBufferPrepared;
}

// Everything the device holds comes back as if recorded: the partly filled
// buffer first, with its bytes, then the queued ones, empty.
void ResetDevice() {
  // The device stops first, because the lines below empty the filler and g_free, which it draws on
  // while it runs.
  g_device->Stop();
  if (CaptureBuffer* partial = g_filler.TakeCurrent()) g_filled.Push(partial);
  while (CaptureBuffer* queued = g_free.Pop()) {
    queued->bytesRecorded = 0;
    g_filled.Push(queued);
  }
  Wakeup().Signal();
}

// Closes before reporting: should the error box run an event loop, WaveIn is already 0 and the
// loss is not reported again.
void LoseDevice(const std::string& text) {
  CloseSoundcard();
  ShowError(text);
}

}  // namespace

void OpenSoundcard(std::int32_t device_index, Extended sample_rate) {
  if (WaveIn != 0 || sample_rate == 0) return;
  WaveIn = 0;
  if (device_index < 0) throw std::out_of_range("Range check error");

  // A failure left from the last capture would make the next check close the new device.
  g_filler.ClearFailure();
  CaptureOpenResult result = CurrentWaveInBackend().Open(device_index, WaveFormat, g_filler);
  if (!result.device) {
    ShowError(result.error);
    return;
  }
  g_device = std::move(result.device);
  // Zero means closed, so a wrap from 0xFFFFFFFF goes on to 1.
  if (++g_last_handle == 0) ++g_last_handle;
  WaveIn = g_last_handle;
  // WaveIn must be set by now, as AddCaptureBuffer compares the handle with it. A buffer still
  // undelivered from the last capture is refused as queued, and joins this one once it is
  // delivered.
  for (CaptureBuffer& header : WaveHeaders) {
    PrepareHeader(header);
    AddCaptureBuffer(WaveIn, &header);
  }
  g_last_delivery = std::chrono::steady_clock::now();
  g_device->Start();
}

void CloseSoundcard() {
  if (WaveIn == 0) return;
  ResetDevice();
  for (CaptureBuffer& header : WaveHeaders) UnprepareHeader(header);
  g_device.reset();
  WaveIn = 0;
}

void DeliverCaptureBuffer(CaptureBuffer* header, SampleSink& sink) {
  if (!header) return;
  const std::uint32_t bytes = std::min(header->bytesRecorded, header->capacityBytes);
  const auto* data = reinterpret_cast<const unsigned char*>(header->data);
  // Little-endian words, whatever the processor; a block at a time.
  std::array<std::int16_t, kCaptureBufferSamples> samples;
  std::size_t count = 0;
  // An odd last byte is left out: 5 bytes give two samples. Bytes 0x34 0x12 become 0x1234, and
  // 0xFF 0xFF become -1.
  for (std::uint32_t i = 0; i + 1 < bytes; i += 2) {
    samples[count++] = static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
    if (count == samples.size()) {
      sink.ProcessSamples(samples);
      count = 0;
    }
  }
  if (count > 0) sink.ProcessSamples(std::span(samples.data(), count));
  AddCaptureBuffer(WaveIn, header);
}

bool AddCaptureBuffer(CaptureHandle handle, CaptureBuffer* header) {
  if (handle == 0 || handle != WaveIn || !header) return false;
  if (!(header->flags & kBufferPrepared) || (header->flags & kBufferQueued)) return false;
  header->flags |= kBufferQueued;
  header->bytesRecorded = 0;
  return g_free.Push(header);
}

int DeliverCaptureBuffers(SampleSink& sink) {
  // Should anything below ever run an event loop (a modal box), that loop
  // must not deliver the next buffer in the middle of this one.
  if (g_delivering) return 0;
  int delivered = 0;
  {
    g_delivering = true;
    struct Done {
      ~Done() { g_delivering = false; }
    } done;
    // Drained before the first Pop, so that a signal sent during the loop survives for the next
    // turn.
    Wakeup().Drain();
    while (delivered < kCaptureBufferCount) {
      CaptureBuffer* header = g_filled.Pop();
      if (!header) break;
      // AddCaptureBuffer refuses a buffer still marked queued, so the mark goes before delivery.
      header->flags &= ~kBufferQueued;
      ++delivered;
      DeliverCaptureBuffer(header, sink);
    }
    if (delivered > 0) {
      g_last_delivery = std::chrono::steady_clock::now();
      // More may be waiting; make sure the next turn of the event loop looks.
      if (g_filled.Size() > 0) Wakeup().Signal();
    }
  }

  // g_delivering is false again here, so an event loop run by the error box can deliver buffers.
  ReportLosses();
  if (WaveIn != 0 && g_filler.Failed()) LoseDevice(g_filler.FailureText());
  return delivered;
}

// A failure closes the device at once; silence does so only when the device is also inactive, so
// one that is quiet for 6 seconds but still active stays open.
void CheckSoundcard(std::chrono::steady_clock::time_point now) {
  ReportLosses();
  if (WaveIn == 0) return;
  if (g_filler.Failed()) {
    LoseDevice(g_filler.FailureText());
  } else if (now - g_last_delivery >= kSilentDeviceLimit && !g_device->Active()) {
    LoseDevice(kDeviceStoppedText);
  }
}

void DiscardCaptureBuffers() {
  while (CaptureBuffer* header = g_filled.Pop()) header->flags &= ~kBufferQueued;
}

int CaptureWakeFd() {
  return Wakeup().ReadFd();
}

std::uint64_t CaptureSamplesLost() {
  return g_filler.SamplesLost();
}

void SetSoundcardObserver(CaptureObserver* observer) {
  g_observer = observer;
}

void SetWaveInBackend(CaptureBackend* backend) {
  g_backend = backend;
}

CaptureBackend& CurrentWaveInBackend() {
  return g_backend ? *g_backend : SoundcardBackend();
}
