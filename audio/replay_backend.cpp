#include "audio/replay_backend.h"

#include <filesystem>

std::unique_ptr<ReplayBackend> ReplayBackend::Open(const std::string& path, std::string& error) {
  std::unique_ptr<RecordingReader> reader = RecordingReader::Open(path, error);
  if (!reader) return nullptr;
  const std::string name = "Replay of " + std::filesystem::path(path).filename().string();
  return std::unique_ptr<ReplayBackend>(new ReplayBackend(std::move(reader), name));
}

CaptureOpenResult ReplayBackend::Open(std::int32_t device, const PcmWaveFormat&,
                                      BufferFiller& filler) {
  if (device != 0) return {nullptr, kInvalidDeviceText};
  return {std::make_unique<PacedDevice>(source_, filler), {}};
}
