#include "picture/picture_file.h"

#include <QFile>
#include <QImageWriter>
#include <QList>
#include <QSaveFile>
#include <cctype>
#include <cstring>

#include "picture/bmp_file.h"

QImage ToQImage(const IndexedBitmap& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (const Rgb colour : picture.Palette())
    colours.append(qRgb(int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)));
  image.setColorTable(colours);
  for (int y = 0; y < picture.Height(); ++y)
    std::memcpy(image.scanLine(y), picture.Pixels() + std::size_t(y) * picture.Width(),
                std::size_t(picture.Width()));
  return image;
}

namespace {

bool EndsWithPng(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

}  // namespace

std::optional<std::string> WritePictureFile(const IndexedBitmap& picture, const std::string& path) {
  if (!EndsWithPng(path)) return WriteBmpFile(picture, path);
  QSaveFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::WriteOnly)) {
    return "Cannot write " + path + ": " + file.errorString().toStdString();
  }
  QImageWriter writer(&file, "png");
  if (!writer.write(ToQImage(picture))) {
    file.cancelWriting();
    return "Cannot write " + path + ": " + writer.errorString().toStdString();
  }
  if (!file.commit()) return "Cannot write " + path + ": " + file.errorString().toStdString();
  return std::nullopt;
}
