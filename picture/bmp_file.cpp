/*
 * Lays a palette picture out in memory as a Windows bitmap and hands the bytes to SaveFile. The
 * sizes and the pixel offset are worked out first, so what is pushed afterwards must match them
 * exactly. Multi-byte fields go out low byte first through Put16 and Put32, whatever the machine's
 * own byte order.
 */
#include "picture/bmp_file.h"

#include "picture/replace_file.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

void Put16(std::string& out, std::uint32_t value) {
  out.push_back(char(value & 0xFF));
  out.push_back(char((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

// Straight into the string that is written: a render's 16000-column picture
// is 3.8 MB, and a second copy of it would count in the render's memory.
std::string BmpFileBytes(const IndexedBitmap& picture) {
  const std::uint32_t width = std::uint32_t(picture.Width());
  const std::uint32_t height = std::uint32_t(picture.Height());
  const std::uint32_t bits = std::uint32_t(picture.BitsPerPixel());
  const std::uint32_t colours = std::uint32_t(picture.Palette().size());
  // Rows are padded to whole 4-byte units. A width of 205 at 4 bits is 820 bits, rounded up to 26
  // units or 104 bytes; 794 at 8 bits gives 796.
  const std::uint32_t stride = (width * bits + 31) / 32 * 4;
  const std::uint32_t image_size = stride * height;
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * colours;

  std::string out;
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

  // Rgb keeps blue in its low byte, so this writes blue, green, red and a zero.
  for (const Rgb colour : picture.Palette()) {
    out.push_back(char(colour & 0xFF));
    out.push_back(char((colour >> 8) & 0xFF));
    out.push_back(char((colour >> 16) & 0xFF));
    out.push_back(0);
  }

  for (std::uint32_t row = height; row-- > 0;) {
    const std::uint8_t* pixels = picture.Pixels() + std::size_t(row) * width;
    const std::size_t row_start = out.size();
    if (bits == 4) {
      for (std::uint32_t x = 0; x < width; x += 2) {
        const std::uint8_t high = pixels[x] & 0x0F;
        // An odd width leaves the last byte half used; its low nibble is zero, and pixels[x + 1]
        // is not read.
        const std::uint8_t low = x + 1 < width ? pixels[x + 1] & 0x0F : 0;
        out.push_back(char(high << 4 | low));
      }
    } else {
      out.append(reinterpret_cast<const char*>(pixels), width);
    }
    // Zeros fill the row up to stride: one byte for width 205 at 4 bits.
    out.resize(row_start + stride, 0);
  }
  return out;
}

std::optional<std::string> WriteBmpFile(const IndexedBitmap& picture, const std::string& path,
                                        LinkAtName links) {
  return SaveFile(path, BmpFileBytes(picture), links);
}
