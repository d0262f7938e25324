/*
 * Turns an indexed picture into a Qt image or into file bytes, and saves those bytes.
 * WritePictureFile encodes first and hands the finished bytes to SaveFile, so an encoder failure
 * returns before any saving starts. A PNG goes through ToQImage, which keeps the palette indexes
 * unless level areas have to be shown in a colour map.
 */
#include "picture/picture_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QList>
#include <cctype>
#include <cstring>

#include "dsp/quoted_name.h"
#include "picture/bmp_file.h"
#include "picture/colour_map.h"

namespace {

QRgb ToQRgb(Rgb colour) {
  return qRgb(int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF));
}

// Full colour: the palette's, and the map's in the level areas.
QImage ToMappedQImage(const IndexedBitmap& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  const std::vector<Rgb>& palette = picture.Palette();
  for (int y = 0; y < picture.Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.Width(); ++x) row[x] = ToQRgb(palette[picture.IndexAt(x, y)]);
  }
  const QRect whole = image.rect();
  for (const IndexedBitmap::Area& area : picture.LevelAreas()) {
    // Clipped because the loops below write straight into the image's rows. In a picture 100 wide,
    // an area with left 90 and width 20 covers columns 90 to 99. QRect's right and bottom are
    // inclusive, hence the <=, and an area wholly outside gives an empty rectangle, for which the
    // loops do not run.
    const QRect shown = QRect(area.left, area.top, area.width, area.height) & whole;
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = shown.left(); x <= shown.right(); ++x) {
        // The low byte is the blue channel, which stands for the whole level in a grey pixel. The
        // map is asked for the inverse: white, 255, becomes position 0 and black becomes 255.
        const int grey = int(picture.GetPixel(x, y) & 0xFF);
        row[x] = ToQRgb(ColourMapColour(picture.LevelColours(), 255 - grey));
      }
    }
  }
  return image;
}

}  // namespace

QImage ToQImage(const IndexedBitmap& picture) {
  if (picture.LevelColours() != ColourMap::Grey && !picture.LevelAreas().empty())
    return ToMappedQImage(picture);
  QImage image(picture.Width(), picture.Height(), QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (const Rgb colour : picture.Palette())
    colours.append(qRgb(int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)));
  image.setColorTable(colours);
  // Copied row by row because QImage pads each line to a multiple of four bytes: a row 10 pixels
  // wide takes 12 there, while the picture's rows follow each other without a gap.
  for (int y = 0; y < picture.Height(); ++y)
    std::memcpy(image.scanLine(y), picture.Pixels() + std::size_t(y) * picture.Width(),
                std::size_t(picture.Width()));
  return image;
}

namespace {

bool EndsWithPng(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // The cast keeps bytes above 127, as in UTF-8 names, from reaching tolower as negative values,
  // which it does not accept.
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

}  // namespace

std::optional<std::string> EncodePictureFile(const IndexedBitmap& picture, const std::string& path,
                                             std::string& bytes) {
  if (!EndsWithPng(path)) {
    bytes = BmpFileBytes(picture);
    return std::nullopt;
  }
  // Encoded in memory: the file itself goes the way every other file does,
  // never through Qt's own saving, which follows links.
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(ToQImage(picture)))
    return "Cannot write " + QuotedName(path) + ": " + writer.errorString().toStdString();
  bytes = encoded.toStdString();
  return std::nullopt;
}

std::optional<std::string> WritePictureFile(const IndexedBitmap& picture, const std::string& path,
                                            LinkAtName links) {
  std::string bytes;
  if (std::optional<std::string> failure = EncodePictureFile(picture, path, bytes)) return failure;
  return SaveFile(path, bytes, links);
}
