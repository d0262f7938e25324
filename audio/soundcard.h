#pragma once

#include <chrono>
#include <cstdint>

#include "audio/capture_buffer.h"
#include "dsp/extended.h"

class SampleSink;
class CaptureObserver;
class CaptureBackend;

// Handle of the open capture; 0 while it is closed. Each open gets a new one.
using CaptureHandle = std::uint32_t;
extern CaptureHandle WaveIn;

// Opens device device_index of the current backend for WaveFormat and queues
// the 64 buffers. Does nothing when already open or when sample_rate (the
// receiver's calibrated rate) is 0. Throws std::out_of_range("Range check
// error") for a negative device number; a refused open goes to the observer's
// error box as "SOUNDCARD: " and the platform's text.
void OpenSoundcard(std::int32_t device_index, Extended sample_rate);

// Stops the device; every buffer it holds is handed back (the one being
// filled with what it has, the rest empty) and still delivered afterwards.
void CloseSoundcard();

// Feeds the recorded samples of one buffer to the sink, in order, and hands
// the buffer back to the current capture.
void DeliverCaptureBuffer(CaptureBuffer* header, SampleSink& sink);

// Queues a buffer at the capture with that handle. False, and nothing done,
// when the handle is not the open capture's, or the buffer is not prepared
// or is still queued.
bool AddCaptureBuffer(CaptureHandle handle, CaptureBuffer* header);

// The user-interface thread's side: takes the filled buffers (at most 64 a
// call, so that a fast device cannot hold the thread), runs DeliverCaptureBuffer for
// each into the sink, reports lost samples, and closes a device that failed.
// Returns how many buffers were delivered.
int DeliverCaptureBuffers(SampleSink& sink);

// The watchdog, every second or so: a device that failed or has stopped on
// its own and sent nothing for kSilentDeviceLimit is closed and reported.
inline constexpr std::chrono::seconds kSilentDeviceLimit{5};
void CheckSoundcard(std::chrono::steady_clock::time_point now);

// Drops the filled buffers not yet delivered; for shut-down, after the close.
void DiscardCaptureBuffers();

// The pipe end that becomes readable when buffers wait; see CapturePump.
int CaptureWakeFd();

std::uint64_t CaptureSamplesLost();

// Null stops the reports.
void SetSoundcardObserver(CaptureObserver* observer);

// The input behind the next open and the device list; null returns to the
// sound cards. Change it only while the capture is closed.
void SetWaveInBackend(CaptureBackend* backend);
CaptureBackend& CurrentWaveInBackend();
