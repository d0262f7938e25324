#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

#include "picture/indexed_bitmap.h"

// Shows a picture someone else draws from its top-left corner, each pixel as
// a square of scale x scale screen pixels (nearest neighbour, so that pixels
// stay sharp), and reports the mouse in picture coordinates. While a button is held the widget
// keeps the mouse, so moves outside it still arrive (with coordinates beyond
// the picture).
class PictureWidget : public QWidget {
 public:
  PictureWidget(const IndexedBitmap& picture, QWidget* parent);

  // The picture was drawn on: show it again at the next paint.
  void changed();
  // Whole multiples only: a fraction would blur or drop pixels. The widget's
  // size is its owner's to set.
  void setScale(int scale);
  int scale() const { return scale_; }
  QSize pictureSize() const { return QSize(picture_.Width(), picture_.Height()) * scale_; }
  // Only the columns left to right changed, after the picture moved one
  // pixel to the left if scrolled: what is on screen moves along and only
  // those columns are painted.
  void columnsChanged(int left, int right, bool scrolled);

  std::function<void(int x, int y)> onMouseDown;
  std::function<void(int x, int y)> onMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  const IndexedBitmap& picture_;
  // Where every palette entry is the grey of its own number (the
  // dopplergram), the pixels are shown as they are, without a copy.
  bool greyPalette_;
  // Otherwise a copy in screen colours, kept from paint to paint, so that
  // showing a picture allocates nothing.
  QImage shown_;
  // The palette in screen colours, for that copy.
  std::array<QRgb, 256> colours_{};
  bool stale_ = true;
  int scale_ = 1;
};
