#pragma once

#include <QImage>
#include <string_view>

#include "picture/indexed_bitmap.h"

// Whether the text stands in the picture with its cell's top-left corner at
// (x, y), pixel for pixel as the picture font draws it on white: the test of
// a label's place and wording at once.
inline bool ShowsTextAt(const IndexedBitmap& picture, int x, int y, std::string_view text) {
  IndexedBitmap cell(picture.TextWidth(text), picture.TextHeight(), {kBlack, kWhite});
  cell.TextOut(0, 0, text);
  for (int row = 0; row < cell.Height(); ++row)
    for (int column = 0; column < cell.Width(); ++column)
      if (picture.GetPixel(x + column, y + row) != cell.GetPixel(column, row)) return false;
  return true;
}

// The same in an image read back from a file.
inline bool ShowsTextAt(const QImage& image, int x, int y, std::string_view text) {
  IndexedBitmap cell(1, 1, {kBlack, kWhite});
  IndexedBitmap drawn(cell.TextWidth(text), cell.TextHeight(), {kBlack, kWhite});
  drawn.TextOut(0, 0, text);
  for (int row = 0; row < drawn.Height(); ++row)
    for (int column = 0; column < drawn.Width(); ++column) {
      const QRgb pixel = image.pixel(x + column, y + row) & 0xFFFFFF;
      if (pixel != drawn.GetPixel(column, row)) return false;
    }
  return true;
}
