#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The one small sans-serif font of every picture text (hour labels, both
// annotations, the title width limit). Drawn without anti-aliasing so that
// the greys of the pictures stay exact.
class PictureFont {
 public:
  virtual ~PictureFont() = default;
  // Width in pixels of the UTF-8 text's cell.
  virtual int TextWidth(std::string_view text) const = 0;
  // Height in pixels of every text cell.
  virtual int TextHeight() const = 0;
  // Fills mask with TextWidth(text) x TextHeight() bytes, row by row: 1 where
  // the text is inked, 0 elsewhere.
  virtual void Render(std::string_view text, std::vector<std::uint8_t>& mask) const = 0;
};

// The font the pictures draw with; the shell installs it at start-up.
void SetPictureFont(const PictureFont* font);
const PictureFont* CurrentPictureFont();
