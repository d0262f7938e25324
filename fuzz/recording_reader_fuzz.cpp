#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/recording_reader.h"

namespace {

// The reader opens recordings by name: each input is a file that lives while
// it is read, under a name made unique once; in /dev/shm when there is one, so
// the disk is not worn.
const std::string& InputPath() {
  static const std::string path = [] {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm", error)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
    std::string name = (folder / "venno_fuzz_recording.XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    ::close(fd);
    ::unlink(name.c_str());
    return name;
  }();
  return path;
}

void WriteInput(const std::uint8_t* data, std::size_t size) {
  // Never through anything planted under the name in a shared folder.
  const int fd =
      ::open(InputPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written <= 0) std::abort();
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  ::close(fd);
}

}  // namespace

// Any bytes as a recording: refused with a message, or read to its end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteInput(data, size);
  std::string error;
  const std::unique_ptr<RecordingReader> reader = RecordingReader::Open(InputPath(), error);
  ::unlink(InputPath().c_str());
  if (!reader) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!error.empty()) std::abort();

  std::array<std::int16_t, 4096> samples;
  for (;;) {
    const std::size_t count = reader->Read(samples.data(), samples.size());
    if (count > samples.size()) std::abort();
    if (count == 0) break;
  }
  return 0;
}
