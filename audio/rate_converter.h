#pragma once

#include <soxr.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Converts a device's rate to the nominal one, for cards that will not record
// at 8000 samples a second. The work buffer is made once, and the converter
// is run once on silence when made, so converting allocates nothing.
class RateConverter {
 public:
  // Null, with error set, when libsoxr refuses the rates. Samples come and
  // go as frames of `channels` interleaved samples.
  static std::unique_ptr<RateConverter> Create(double input_rate, double output_rate,
                                               std::string& error, unsigned channels = 1);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Converts count input frames and passes the output on in pieces of whole
  // frames, in order: emit(const std::int16_t* samples, std::size_t count),
  // count in samples.
  template <typename Emit>
  void Process(const std::int16_t* input, std::size_t count, Emit&& emit) {
    const std::size_t room = output_.size() / channels_;
    while (count > 0) {
      const std::size_t chunk = count < kChunk ? count : kChunk;
      std::size_t used = 0;
      std::size_t made = 0;
      soxr_process(soxr_, input, chunk, &used, output_.data(), room, &made);
      if (made > 0) emit(output_.data(), made * channels_);
      while (made == room) {
        std::size_t none = 0;
        soxr_process(soxr_, input, 0, &none, output_.data(), room, &made);
        if (made > 0) emit(output_.data(), made * channels_);
      }
      if (used == 0 && made == 0) return;
      input += used * channels_;
      count -= used;
    }
  }

 private:
  // Input fed in pieces of at most this many frames, so that libsoxr's own
  // buffers stay at the size the run on silence gave them.
  static constexpr std::size_t kChunk = 1024;

  RateConverter(soxr_t soxr, unsigned channels) : soxr_(soxr), channels_(channels) {}

  soxr_t soxr_;
  unsigned channels_;
  std::array<std::int16_t, 4096> output_{};
};
