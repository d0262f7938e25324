#pragma once

#include <sndfile.h>

#include <cstdint>

// A WAV holding more than 4 GB of samples, which its 32-bit sizes cannot
// state: libsndfile reads only as far as the stated size goes, so the samples
// are read from the file's bytes themselves, as bare samples of the encoding
// its header names.

// The bytes of samples of a WAV's data chunk starting at data_offset, when
// they are more than its 32-bit size can state: the file from the chunk on,
// less what the stated size leaves for chunks after it (writers that wrap the
// size modulo 2^32 keep its low bits; a size of 0 or all ones says nothing).
// -1 when the size can be stated and libsndfile reads the chunk whole.
std::int64_t OversizeDataBytes(std::uint32_t stated_size, std::uint64_t data_offset,
                               std::uint64_t file_size);

// A run of a file's bytes (fd is not owned), shown to libsndfile as a file of
// its own. It must outlive what OpenBareSamples opens on it.
struct ByteRange {
  int fd = -1;
  sf_count_t start = 0;
  sf_count_t length = 0;
  sf_count_t position = 0;
};

// The range as little-endian samples of the encoding subtype (SF_FORMAT_PCM_16
// ...), rate and channels; info gets the frames. Null when libsndfile cannot
// read that encoding without its header (the ADPCM ones).
SNDFILE* OpenBareSamples(ByteRange& range, int subtype, int rate, int channels, SF_INFO& info);
