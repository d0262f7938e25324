#pragma once

#include <cstdint>
#include <span>

// Where samples go as they arrive: a receiver, or a test's recorder. The
// capture hands over a buffer at a time, so the call is made once a block.
class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void ProcessSamples(std::span<const std::int16_t> samples) = 0;
};
