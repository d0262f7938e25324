#pragma once

#include <cstdint>

// What a RIFF WAVE header claims. libsndfile quietly shortens a data chunk that runs
// past the end of the file, and refuses a zero rate with an internal error; reading
// the header ourselves lets us name both faults.
struct WaveHeader {
  bool has_format = false;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t block_align = 0;
  bool has_data = false;
  std::uint32_t data_bytes = 0;
  std::uint64_t data_offset = 0;
};

// The header of the file open at fd, file_size bytes long; nothing found (both
// flags false) when it is not a RIFF WAVE.
WaveHeader PeekWaveHeader(int fd, std::uint64_t file_size);

// Frames the data chunk claims, or -1 where the claim means nothing: writers that
// stream a recording leave 0, 0x7FFFFFFF or 0xFFFFFFFF there for "unknown".
std::int64_t ClaimedFrames(const WaveHeader& header);
