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
  // Null, with error set, when libsoxr refuses the rates.
  static std::unique_ptr<RateConverter> Create(double input_rate, double output_rate,
                                               std::string& error);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Converts count input samples and passes the output on in pieces, in
  // order: emit(const std::int16_t* samples, std::size_t count).
  template <typename Emit>
  void Process(const std::int16_t* input, std::size_t count, Emit&& emit) {
    while (count > 0) {
      const std::size_t chunk = count < kChunk ? count : kChunk;
      std::size_t used = 0;
      std::size_t made = 0;
      soxr_process(soxr_, input, chunk, &used, output_.data(), output_.size(), &made);
      if (made > 0) emit(output_.data(), made);
      while (made == output_.size()) {
        std::size_t none = 0;
        soxr_process(soxr_, input, 0, &none, output_.data(), output_.size(), &made);
        if (made > 0) emit(output_.data(), made);
      }
      if (used == 0 && made == 0) return;
      input += used;
      count -= used;
    }
  }

 private:
  // Input fed in pieces of at most this many samples, so that libsoxr's own
  // buffers stay at the size the run on silence gave them.
  static constexpr std::size_t kChunk = 1024;

  explicit RateConverter(soxr_t soxr) : soxr_(soxr) {}

  soxr_t soxr_;
  std::array<std::int16_t, 4096> output_{};
};
