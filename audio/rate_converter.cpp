#include "audio/rate_converter.h"

std::unique_ptr<RateConverter> RateConverter::Create(double input_rate, double output_rate,
                                                     std::string& error, unsigned channels) {
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  // Dither would add noise, and make the output depend on how the input
  // arrives in pieces.
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  // One thread: the converter runs inside the audio callback.
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t soxr_error = nullptr;
  soxr_t soxr =
      soxr_create(input_rate, output_rate, channels, &soxr_error, &io, &quality, &runtime);
  if (soxr_error || !soxr) {
    error = std::string("Sample rate conversion: ") + (soxr_error ? soxr_error : "unavailable");
    if (soxr) soxr_delete(soxr);
    return nullptr;
  }
  std::unique_ptr<RateConverter> converter(new RateConverter(soxr, channels));
  const std::array<std::int16_t, kChunk * 2> silence{};
  for (int i = 0; i < 4; ++i)
    converter->Process(silence.data(), kChunk, [](const std::int16_t*, std::size_t) {});
  return converter;
}

RateConverter::~RateConverter() {
  soxr_delete(soxr_);
}
