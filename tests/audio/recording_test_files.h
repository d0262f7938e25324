#pragma once

#include <sndfile.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

// Small recordings written with libsndfile into a private temporary folder.
class RecordingTempDir {
 public:
  RecordingTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "venno-rec-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  ~RecordingTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  RecordingTempDir(const RecordingTempDir&) = delete;
  RecordingTempDir& operator=(const RecordingTempDir&) = delete;

  std::string File(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// Writes interleaved frames; format is a libsndfile SF_FORMAT_* combination. Integers are
// written as libsndfile's left-justified 32-bit values, doubles as -1..1 (or beyond, for
// float files).
template <typename Sample>
void WriteRecording(const std::string& path, int format, int rate, int channels,
                    std::span<const Sample> interleaved) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
  sf_count_t written = 0;
  if constexpr (std::is_same_v<Sample, short>) {
    written = sf_writef_short(file, interleaved.data(), frames);
  } else if constexpr (std::is_same_v<Sample, int>) {
    written = sf_writef_int(file, interleaved.data(), frames);
  } else {
    written = sf_writef_double(file, interleaved.data(), frames);
  }
  sf_close(file);
  if (written != frames) throw std::runtime_error(path + ": short write");
}

// Overwrites a little-endian field of a written file, to give it a header no writer
// would produce.
inline void PatchLittleEndian(const std::string& path, std::streamoff offset, std::uint32_t value,
                              int bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  if (!f) throw std::runtime_error(path + ": patch failed");
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The bytes a 16-bit mono WAV at 8000 Hz holds beyond 4 GB: two seconds more
// than 32 bits can count.
inline constexpr std::uint64_t kOversizeDataBytes = (std::uint64_t{1} << 32) + 32000;

// A 16-bit mono WAV at 8000 Hz of kOversizeDataBytes of samples, with
// stated_size in its data chunk's 32-bit size: head at the start, tail at the
// very end and silence between, which the file system keeps as a hole, so
// that the file takes no room. False when the file system cannot hold it.
inline bool WriteOversizeWav(const std::string& path, std::uint32_t stated_size,
                             std::span<const short> head, std::span<const short> tail) {
  unsigned char header[44] = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                              'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                              1,   0,   0x40, 0x1F, 0,   0,   0x80, 0x3E, 0,   0,   2,
                              0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
  const auto put32 = [&](int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  put32(4, 36 + stated_size);
  put32(40, stated_size);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(header), sizeof header);
  file.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size_bytes()));
  file.close();
  std::error_code error;
  std::filesystem::resize_file(path, sizeof header + kOversizeDataBytes - tail.size_bytes(), error);
  if (error) return false;
  std::ofstream end(path, std::ios::binary | std::ios::app);
  end.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size_bytes()));
  return bool(end);
}
