#include "gui/picture_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>
#include <cmath>

namespace {

// Pointer positions can be fractional on scaled screens; a pixel is the one
// the position lies in.
int PixelOf(qreal coordinate) {
  return int(std::floor(coordinate));
}

bool IsGreyPalette(const IndexedBitmap& picture) {
  const std::vector<Rgb>& palette = picture.Palette();
  if (palette.size() != 256) return false;
  for (int g = 0; g < 256; ++g) {
    if (palette[g] != Grey(g)) return false;
  }
  return true;
}

}  // namespace

PictureWidget::PictureWidget(const IndexedBitmap& picture, QWidget* parent)
    : QWidget(parent),
      picture_(picture),
      greyPalette_(IsGreyPalette(picture)),
      shown_(greyPalette_ ? QImage(picture.Pixels(), picture.Width(), picture.Height(),
                                   picture.Width(), QImage::Format_Grayscale8)
                          : QImage(picture.Width(), picture.Height(), QImage::Format_RGB32)) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  const std::vector<Rgb>& palette = picture_.Palette();
  for (std::size_t i = 0; i < palette.size() && i < colours_.size(); ++i)
    colours_[i] =
        qRgb(int(palette[i] >> 16 & 0xFF), int(palette[i] >> 8 & 0xFF), int(palette[i] & 0xFF));
}

void PictureWidget::changed() {
  stale_ = true;
  update();
}

void PictureWidget::setScale(int scale) {
  scale_ = scale;
  changed();
}

void PictureWidget::columnsChanged(int left, int right, bool scrolled) {
  if (!greyPalette_) {
    changed();
    return;
  }
  if (scrolled) scroll(-scale_, 0, rect());
  update(QRect(left * scale_, 0, (right - left + 1) * scale_, height()));
}

void PictureWidget::paintEvent(QPaintEvent* event) {
  if (stale_ && !greyPalette_) {
    const int width = picture_.Width();
    for (int y = 0; y < picture_.Height(); ++y) {
      const std::uint8_t* from = picture_.Pixels() + std::size_t(y) * width;
      QRgb* to = reinterpret_cast<QRgb*>(shown_.scanLine(y));
      for (int x = 0; x < width; ++x) to[x] = colours_[from[x]];
    }
    stale_ = false;
  }
  // The image shares the grey picture's pixels: reading them puts a scrolled
  // picture's rows back in order for it.
  if (greyPalette_) picture_.Pixels();
  QPainter painter(this);
  const QRect area = event->rect();
  // Only a widget larger than its picture shows anything else.
  if (!QRect(QPoint(0, 0), pictureSize()).contains(area))
    painter.fillRect(area, palette().window());
  if (scale_ == 1) {
    painter.drawImage(area, shown_, area);
    return;
  }
  // The whole picture pixels the area touches; without smooth transformation
  // the painter repeats each pixel, as nearest neighbour does.
  const QRect from(QPoint(area.left() / scale_, area.top() / scale_),
                   QPoint(area.right() / scale_, area.bottom() / scale_));
  painter.drawImage(QRect(from.topLeft() * scale_, from.size() * scale_), shown_, from);
}

void PictureWidget::mousePressEvent(QMouseEvent* event) {
  if (onMouseDown)
    onMouseDown(PixelOf(event->position().x() / scale_), PixelOf(event->position().y() / scale_));
}

void PictureWidget::mouseMoveEvent(QMouseEvent* event) {
  if (onMouseMove)
    onMouseMove(PixelOf(event->position().x() / scale_), PixelOf(event->position().y() / scale_));
}
