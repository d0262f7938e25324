#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A raw S16_LE file for the ALSA test devices, named by VENNO_INFILE for the
// opens that follow (ALSA reads the variable at each open). Removed with the
// object.
class RawSampleFile {
 public:
  RawSampleFile(const std::string& name, const std::vector<std::int16_t>& samples)
      : path_(std::filesystem::temp_directory_path() /
              (name + "-" + std::to_string(getpid()) + ".raw")) {
    std::ofstream out(path_, std::ios::binary);
    for (std::int16_t sample : samples) {
      const auto u = static_cast<std::uint16_t>(sample);
      const char bytes[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
      out.write(bytes, 2);
    }
    setenv("VENNO_INFILE", path_.c_str(), 1);
  }
  ~RawSampleFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  RawSampleFile(const RawSampleFile&) = delete;
  RawSampleFile& operator=(const RawSampleFile&) = delete;

 private:
  std::filesystem::path path_;
};
