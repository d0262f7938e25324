#pragma once

#include <array>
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
  // With two channels, the first two of the file play as stereo frames.
  static std::unique_ptr<ReplayBackend> Open(const std::string& path, std::string& error,
                                             unsigned channels = 1);

  std::vector<std::string> DeviceNames() override { return {name_}; }
  CaptureOpenResult Open(std::int32_t device, const PcmWaveFormat& format,
                         BufferFiller& filler) override;

 private:
  class ReaderSource final : public PacedSource {
   public:
    // second: the second channel's reader, or none for one channel.
    ReaderSource(std::unique_ptr<RecordingReader> reader, std::unique_ptr<RecordingReader> second)
        : reader_(std::move(reader)), second_(std::move(second)) {}
    std::size_t Fill(std::int16_t* out, std::size_t count) override;
    // A recording cut short ends the replay with a word on how far it went.
    std::string Error() const override {
      for (const RecordingReader* reader : {reader_.get(), second_.get()}) {
        if (reader != nullptr && !reader->Error().empty()) return reader->Error();
      }
      return reader_->Warning();
    }
    unsigned Channels() const { return second_ ? 2 : 1; }

   private:
    std::unique_ptr<RecordingReader> reader_;
    std::unique_ptr<RecordingReader> second_;
    std::array<std::int16_t, kCaptureBufferSamples> first_{};
    std::array<std::int16_t, kCaptureBufferSamples> other_{};
  };

  ReplayBackend(std::unique_ptr<RecordingReader> reader, std::unique_ptr<RecordingReader> second,
                std::string name)
      : source_(std::move(reader), std::move(second)), name_(std::move(name)) {}

  ReaderSource source_;
  std::string name_;
};
