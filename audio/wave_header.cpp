/*
 * Walks the chunks of a RIFF WAVE file and turns the claimed data size into a frame count. Reads
 * go through pread at explicit offsets, so the descriptor's own position does not move. The walk
 * ends at the data chunk, so a format chunk placed after it is not seen.
 */
#include "audio/wave_header.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A short read counts as a failure, so callers do not parse a partly filled buffer.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* buffer, std::size_t size) {
  return pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

}  // namespace

WaveHeader PeekWaveHeader(int fd, std::uint64_t file_size) {
  WaveHeader header;
  unsigned char b[16];
  if (!ReadAt(fd, 0, b, 12) || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return header;
  std::uint64_t pos = 12;
  // A bound on the walk, so a damaged header cannot keep us here.
  for (int chunk = 0; chunk < 256 && pos + 8 <= file_size; ++chunk) {
    if (!ReadAt(fd, pos, b, 8)) break;
    const std::uint32_t size = Le32(b + 4);
    if (std::memcmp(b, "fmt ", 4) == 0 && size >= 16 && ReadAt(fd, pos + 8, b, 16)) {
      header.has_format = true;
      header.channels = Le16(b + 2);
      header.rate = Le32(b + 4);
      header.block_align = Le16(b + 12);
    } else if (std::memcmp(b, "data", 4) == 0) {
      header.has_data = true;
      header.data_bytes = size;
      header.data_offset = pos + 8;
      break;
    }
    // Chunks are padded to an even length: one of 5 bytes at 12 puts the next at 12 + 8 + 5 + 1 =
    // 26.
    pos += 8 + static_cast<std::uint64_t>(size) + (size & 1);
  }
  return header;
}

std::int64_t ClaimedFrames(const WaveHeader& header) {
  if (!header.has_data || header.block_align == 0) return -1;
  const std::uint32_t bytes = header.data_bytes;
  if (bytes == 0 || bytes == 0x7FFFFFFFu || bytes == 0xFFFFFFFFu) return -1;
  // A part frame at the end is dropped: 10 bytes in 4-byte frames count as 2.
  return bytes / header.block_align;
}
