/*
 * Works out how many bytes of samples an oversized WAV data chunk holds, and lets libsndfile read
 * a stretch of a file as headerless samples. OpenBareSamples passes the Range functions as a
 * virtual file with the ByteRange as their data, and libsndfile then moves range.position through
 * them. Reads use pread, so the descriptor's own offset is neither used nor moved.
 */
#include "audio/bare_samples.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

bool ReadableBare(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return true;
    default:
      return false;
  }
}

sf_count_t RangeLength(void* range) {
  return static_cast<ByteRange*>(range)->length;
}

sf_count_t RangeSeek(sf_count_t offset, int whence, void* data) {
  auto& range = *static_cast<ByteRange*>(data);
  const sf_count_t base = whence == SEEK_CUR   ? range.position
                          : whence == SEEK_END ? range.length
                                               : 0;
  // Keeps position within 0 to length, so a seek past either end stops at that end.
  range.position = std::clamp<sf_count_t>(base + offset, 0, range.length);
  return range.position;
}

sf_count_t RangeRead(void* out, sf_count_t count, void* data) {
  auto& range = *static_cast<ByteRange*>(data);
  count = std::min(count, range.length - range.position);
  if (count <= 0) return 0;
  const ssize_t got = pread(range.fd, out, static_cast<std::size_t>(count),
                            static_cast<off_t>(range.start + range.position));
  // An error looks like the end of the data to libsndfile; a short read advances position only by
  // what came.
  if (got <= 0) return 0;
  range.position += got;
  return got;
}

sf_count_t RangeWrite(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t RangeTell(void* range) {
  return static_cast<ByteRange*>(range)->position;
}

}  // namespace

std::int64_t OversizeDataBytes(std::uint32_t stated_size, std::uint64_t data_offset,
                               std::uint64_t file_size) {
  constexpr std::uint64_t kStatable = 0xFFFFFFFFu;
  if (file_size <= data_offset) return -1;
  const std::uint64_t available = file_size - data_offset;
  if (available <= kStatable) return -1;
  if (stated_size == 0 || stated_size == 0x7FFFFFFFu || stated_size == 0xFFFFFFFFu)
    return static_cast<std::int64_t>(available);
  // The whole 4 GB wraps that fit: 5000000100 bytes available and a stated 705032704 give one
  // wrap, so 5000000000 bytes of samples and 100 left for later chunks. The subtraction cannot go
  // below zero, as available exceeds any 32-bit size here.
  const std::uint64_t wraps = (available - stated_size) >> 32;
  return static_cast<std::int64_t>(stated_size + (wraps << 32));
}

SNDFILE* OpenBareSamples(ByteRange& range, int subtype, int rate, int channels, SF_INFO& info) {
  if (!ReadableBare(subtype)) return nullptr;
  info = SF_INFO{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_RAW | subtype | SF_ENDIAN_LITTLE;
  // The library copies the table when it opens: it may live on the stack.
  SF_VIRTUAL_IO io{RangeLength, RangeSeek, RangeRead, RangeWrite, RangeTell};
  return sf_open_virtual(&io, SFM_READ, &info, &range);
}
