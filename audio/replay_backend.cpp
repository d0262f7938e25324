/*
 * Plays a recording file through the capture interface. The static Open makes one reader per
 * channel, the member Open hands them to a paced device as its source, and Fill supplies the
 * samples, interleaved when there are two channels.
 */
#include "audio/replay_backend.h"

#include <algorithm>
#include <filesystem>

std::unique_ptr<ReplayBackend> ReplayBackend::Open(const std::string& path, std::string& error,
                                                   unsigned channels) {
  std::unique_ptr<RecordingReader> reader = RecordingReader::Open(path, error);
  if (!reader) return nullptr;
  std::unique_ptr<RecordingReader> second;
  if (channels == 2) {
    // A reader delivers a single channel, so the file is opened a second time; a file of one
    // channel fails here with the reader's error.
    second = RecordingReader::Open(path, error, 2);
    if (!second) return nullptr;
  }
  const std::string name = "Replay of " + std::filesystem::path(path).filename().string();
  return std::unique_ptr<ReplayBackend>(
      new ReplayBackend(std::move(reader), std::move(second), name));
}

std::size_t ReplayBackend::ReaderSource::Fill(std::int16_t* out, std::size_t count) {
  if (!second_) return reader_->Read(out, count);
  // The two channels of one file, read side by side: as long as each other
  // unless one fails, and then the replay ends there.
  const std::size_t frames = std::min(count / 2, first_.size());
  const std::size_t got = reader_->Read(first_.data(), frames);
  std::size_t other = 0;
  while (other < got) {
    const std::size_t n = second_->Read(other_.data() + other, got - other);
    if (n == 0) break;
    other += n;
  }
  // With 1000 frames from the first channel and 600 from the second, 1200 samples go out and the
  // other 400 are dropped.
  for (std::size_t i = 0; i < other; ++i) {
    out[2 * i] = first_[i];
    out[2 * i + 1] = other_[i];
  }
  return 2 * other;
}

CaptureOpenResult ReplayBackend::Open(std::int32_t device, const PcmWaveFormat& format,
                                      BufferFiller& filler) {
  if (device != 0) return {nullptr, kInvalidDeviceText};
  if (format.channels != source_.Channels()) {
    return {nullptr, format.channels == 2 ? "The replay was opened with one channel"
                                          : "The replay was opened with two channels"};
  }
  // The device keeps a reference to source_, so this backend must outlive it.
  return {std::make_unique<PacedDevice>(source_, filler, source_.Channels()), {}};
}
