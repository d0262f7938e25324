/*
 * Saves an indexed picture as an uncompressed BMP with a palette. Targets that must not be
 * replaced are refused first; then the whole file is built in memory, written to a scratch file in
 * the target's folder, flushed and renamed over the target. Until that rename the old file keeps
 * its content, so a failed write does not leave half a picture under its name. Success returns no
 * value, failure a message with the path as the caller gave it.
 */
#include "ui/bmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Low byte first, as BMP requires, whatever the byte order of the machine; Put32 builds on it, so
// 0x01020304 becomes 04 03 02 01.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::vector<std::uint8_t> EncodeBmp(const IndexedBitmap& picture) {
  const std::uint32_t width = std::uint32_t(picture.Width());
  const std::uint32_t height = std::uint32_t(picture.Height());
  const std::uint32_t bits = std::uint32_t(picture.BitsPerPixel());
  const std::uint32_t colours = std::uint32_t(picture.Palette().size());
  // Rows are padded to whole groups of four bytes: 5 pixels at 4 bits are 20 bits, which take 3
  // bytes and are stored in 4.
  const std::uint32_t stride = (width * bits + 31) / 32 * 4;
  const std::uint32_t image_size = stride * height;
  // With 16 colours the pixels start at 14 + 40 + 64 = 118.
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * colours;

  std::vector<std::uint8_t> out;
  out.reserve(offset + image_size);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + image_size);
  Put32(out, 0);
  Put32(out, offset);

  Put32(out, kInfoHeaderSize);
  Put32(out, width);
  Put32(out, height);  // positive: bottom-up rows
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);  // uncompressed
  Put32(out, image_size);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, colours);
  Put32(out, 0);

  for (const Rgb colour : picture.Palette()) {
    // The format stores blue, green, red and a zero, so this relies on Rgb holding blue in its
    // lowest byte.
    out.push_back(std::uint8_t(colour));
    out.push_back(std::uint8_t(colour >> 8));
    out.push_back(std::uint8_t(colour >> 16));
    out.push_back(0);
  }

  // Starts with the bottom row, to match the positive height; testing before the decrement keeps
  // the unsigned counter from wrapping inside the loop.
  for (std::uint32_t row = height; row-- > 0;) {
    const std::uint8_t* pixels = picture.Pixels() + std::size_t(row) * width;
    const std::size_t row_start = out.size();
    if (bits == 4) {
      // Two pixels share a byte, the left one in the high half: indices 3 and 10 give 0x3A. An odd
      // width leaves the last low half 0.
      for (std::uint32_t x = 0; x < width; x += 2) {
        const std::uint8_t high = pixels[x] & 0x0F;
        const std::uint8_t low = x + 1 < width ? pixels[x + 1] & 0x0F : 0;
        out.push_back(std::uint8_t(high << 4 | low));
      }
    } else {
      out.insert(out.end(), pixels, pixels + width);
    }
    out.resize(row_start + stride, 0);
  }
  return out;
}

std::string Failure(const std::string& path, int error) {
  return "Cannot write " + path + ": " + std::strerror(error);
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. On
    // failure errno is left for the caller.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

// Creates a new file beside the target under a name nobody else uses; its
// permissions follow the umask, as for any file the user saves.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path directory = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A long target name is cut so that the scratch name stays within NAME_MAX.
    const std::string name = "." + target.filename().string().substr(0, 100) + "." +
                             std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    temporary = directory.empty() ? std::filesystem::path(name) : directory / name;
    // O_EXCL refuses a name that already exists, such as a leftover scratch file, and the next
    // attempt uses a new counter value. Staying in the target's folder matters because rename
    // cannot cross file systems.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<std::string> WriteBmpFile(const IndexedBitmap& picture, const std::string& path) {
  std::filesystem::path target(path);
  if (path.empty()) return Failure(path, ENOENT);
  if (!target.has_filename()) return Failure(path, EISDIR);

  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return Failure(path, EISDIR);
    // Renaming over a device or a pipe would replace the node itself.
    if (!S_ISREG(existing.st_mode)) return "Cannot write " + path + ": not a regular file";
    // Renaming over a file needs only a writable folder; respect the
    // protection of a file the user made read-only.
    if (::access(path.c_str(), W_OK) != 0) return Failure(path, errno);
    // Replace the file a link points to, not the link.
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
      // From here on the scratch file is made beside the real file, not beside the link.
      target = std::filesystem::canonical(target, error);
      if (error) return Failure(path, error.value());
    }
  }

  const std::vector<std::uint8_t> bytes = EncodeBmp(picture);

  std::filesystem::path temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return Failure(path, errno);

  int error = 0;
  if (!WriteAll(fd, bytes)) error = errno;
  // Flushed before the rename, so that after a crash the name does not stand for data that never
  // reached the disk.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // Closed even after an error, to release the descriptor; the first error is the one kept, and it
  // is saved because unlink may change errno.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return Failure(path, error);
  }
  return std::nullopt;
}
