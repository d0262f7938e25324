/*
 * Measures and draws text with one QFont fixed at construction, so that widths, heights and masks
 * agree. MakeFont checks the application and the font family first, and a failure there throws out
 * of the constructor. Render draws black on white in a cell of the measured size, then turns the
 * dark pixels into ones.
 */
#include "picture/qt_picture_font.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <stdexcept>

namespace {

const char kFamily[] = "DejaVu Sans";
constexpr int kPixelSize = 11;

QFont MakeFont() {
  if (QGuiApplication::instance() == nullptr)
    throw std::runtime_error("The picture font needs a QGuiApplication");
  QFont font(kFamily);
  font.setPixelSize(kPixelSize);
  font.setStyleStrategy(QFont::NoAntialias);
  // QFontInfo names the font Qt really matched; the QFont itself would only repeat the requested
  // family.
  const QString found = QFontInfo(font).family();
  if (found != QLatin1String(kFamily))
    throw std::runtime_error(
        "The picture font \"" + std::string(kFamily) +
        "\" is not installed (Debian package fonts-dejavu-core); Qt offered \"" +
        found.toStdString() + "\" instead");
  return font;
}

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

// metrics_ is built from font_, so font_ has to stay declared before it in the class.
QtPictureFont::QtPictureFont() : font_(MakeFont()), metrics_(font_) {}

int QtPictureFont::TextWidth(std::string_view text) const {
  return metrics_.horizontalAdvance(ToQString(text));
}

int QtPictureFont::TextHeight() const {
  return metrics_.height();
}

void QtPictureFont::Render(std::string_view text, std::vector<std::uint8_t>& mask) const {
  const QString string = ToQString(text);
  const int width = metrics_.horizontalAdvance(string);
  const int height = metrics_.height();
  mask.assign(std::size_t(std::max(width, 0)) * std::size_t(height), 0);
  // Empty text ends here with an empty mask; a QImage of zero width would be null and reach the
  // throw below.
  if (width <= 0 || height <= 0) return;

  // QPainter cannot draw on an indexed image; a grey one without
  // anti-aliasing holds only 0 and 255, so any threshold gives the same mask.
  QImage image(width, height, QImage::Format_Grayscale8);
  if (image.isNull()) throw std::runtime_error("No memory for a picture text");
  image.fill(255);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter painter(&image);
    painter.setFont(font_);
    painter.setPen(Qt::black);
    // drawText takes the baseline's height, so the ascent puts the cell's top at row 0.
    painter.drawText(0, metrics_.ascent(), string);
  }
  for (int y = 0; y < height; ++y) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < width; ++x) mask[std::size_t(y) * width + x] = line[x] < 128 ? 1 : 0;
  }
}
