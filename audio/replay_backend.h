#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/capture_backend.h"
#include "audio/paced_device.h"
#include "audio/recording_reader.h"

// The --input input: one device that plays a recording in real time, at the
// nominal rate, as if a sound card recorded it. A close and reopen goes on
// where the replay stopped; at the end of the file the input falls silent.
class ReplayBackend final : public CaptureBackend {
 public:
  // Null, with error set to one clear line, when the file cannot be read.
  static std::unique_ptr<ReplayBackend> Open(const std::string& path, std::string& error);

  std::vector<std::string> DeviceNames() override { return {name_}; }
  CaptureOpenResult Open(std::int32_t device, const PcmWaveFormat& format,
                         BufferFiller& filler) override;

 private:
  class ReaderSource final : public PacedSource {
   public:
    explicit ReaderSource(std::unique_ptr<RecordingReader> reader) : reader_(std::move(reader)) {}
    std::size_t Fill(std::int16_t* out, std::size_t count) override {
      return reader_->Read(out, count);
    }
    // A recording cut short ends the replay with a word on how far it went.
    std::string Error() const override {
      return reader_->Error().empty() ? reader_->Warning() : reader_->Error();
    }

   private:
    std::unique_ptr<RecordingReader> reader_;
  };

  ReplayBackend(std::unique_ptr<RecordingReader> reader, std::string name)
      : source_(std::move(reader)), name_(std::move(name)) {}

  ReaderSource source_;
  std::string name_;
};
