#pragma once

#include <QFont>
#include <QFontMetrics>

#include "picture/picture_font.h"

// The picture font drawn by Qt: DejaVu Sans at 11 pixels, without
// anti-aliasing, so that every machine with that font draws the same bits.
// Needs a QGuiApplication; throws std::runtime_error when there is none or
// when DejaVu Sans is not installed, rather than drawing with another font.
class QtPictureFont final : public PictureFont {
 public:
  QtPictureFont();

  int TextWidth(std::string_view text) const override;
  int TextHeight() const override;
  void Render(std::string_view text, std::vector<std::uint8_t>& mask) const override;

  const QFont& Font() const { return font_; }

 private:
  QFont font_;
  QFontMetrics metrics_;
};
