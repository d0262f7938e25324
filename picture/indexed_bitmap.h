#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// A point of a polyline, such as the spectrum's trace.
struct TracePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

enum class ColourMap;

// Colours are 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb kWhite = 0xFFFFFF;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb Grey(int g) {
  return Rgb(g) * 0x010101u;
}

// A palette picture with the drawing surface the views need. Pixels hold
// palette indices; a colour drawn is mapped to its palette entry (the nearest
// one, so the views' colours, which are all in the palette, stay exact).
// Everything is clipped to the bitmap. Nothing allocates after construction,
// except texts.
class IndexedBitmap {
 public:
  IndexedBitmap(int width, int height, std::vector<Rgb> palette);

  // 205 x 166, 16 greys: entries 0..14 are 0x00, 0x10 .. 0xE0, entry 15 white.
  static IndexedBitmap SpectrumPicture();
  // 794 x 237, 256 greys: entry g is (g, g, g).
  static IndexedBitmap DopplergramPicture();
  // The dopplergram's palette of 256 greys.
  static std::vector<Rgb> GreyPalette();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // 4 for a palette of up to 16 entries, else 8.
  int BitsPerPixel() const { return palette_.size() <= 16 ? 4 : 8; }
  const std::vector<Rgb>& Palette() const { return palette_; }
  // Row-major, top row first, one palette index per byte. The pointer stays
  // the same for the bitmap's life; the order holds until the next ScrollLeft.
  const std::uint8_t* Pixels() const {
    Unroll();
    return pixels_.data();
  }
  std::uint8_t IndexAt(int x, int y) const { return pixels_[Offset(x, y)]; }

  void SetPenColor(Rgb colour);
  void SetBrushColor(Rgb colour);
  Rgb PenColor() const;
  Rgb BrushColor() const;

  void MoveTo(int x, int y);
  // One pixel wide, solid; the end point is not painted and the pen stays there.
  void LineTo(int x, int y);
  void Polyline(std::span<const TracePoint> points);

  void SetPixel(int x, int y, Rgb colour);
  // SetPixel(x, top + k, Grey(greys[k])) for each k, in one go: a
  // dopplergram column.
  void SetColumnGreys(int x, int top, std::span<const std::uint8_t> greys);
  // Column from_x of from, rows top to top + rows - 1, into column x here,
  // palette indices as they are: the two pictures share a palette (a
  // dopplergram's copy of its view). Clipped to both.
  void CopyColumn(const IndexedBitmap& from, int from_x, int x, int top, int rows);
  // Outside the bitmap: white.
  Rgb GetPixel(int x, int y) const;

  // Left and top included, right and bottom excluded; with the brush.
  void FillRect(int left, int top, int right, int bottom);
  // The outline of the area FillRect would fill, with the pen, which is left
  // at (left, top).
  void FrameRect(int left, int top, int right, int bottom);
  // Copies the width x height block at (sx, sy) to (dx, dy); the two may overlap.
  void CopyRect(int dx, int dy, int sx, int sy, int width, int height);
  // What CopyRect(0, 0, 1, 0, columns - 1, Height()) does, the scroll of a
  // dopplergram column, in a time that does not grow with the width: the
  // first `columns` columns become a ring whose start moves. SetPixel,
  // GetPixel and IndexAt follow the ring; everything else puts it back in
  // order first, in one pass.
  void ScrollLeft(int columns);

  // A part of the picture whose pixels stand for levels, grey g for level
  // 255 - g (a plot's dopplergram and its grey bar).
  struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };
  // Images and PNG files of the picture show the areas' levels in map, the
  // rest in the palette; a BMP stays as the palette says.
  void ShowLevelsIn(ColourMap map, std::vector<Area> areas);
  ColourMap LevelColours() const { return level_colours_; }
  const std::vector<Area>& LevelAreas() const { return level_areas_; }

  // Black text with its top-left at (x, y) on an opaque cell of the brush colour.
  void TextOut(int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight() const;

 private:
  std::uint8_t IndexOf(Rgb colour) const;
  std::uint8_t NearestIndex(Rgb colour) const;
  void DrawLine(int x0, int y0, int x1, int y1);
  std::size_t Offset(int x, int y) const {
    if (x < ring_columns_) {
      x += ring_start_;
      if (x >= ring_columns_) x -= ring_columns_;
    }
    return std::size_t(y) * std::size_t(width_) + std::size_t(x);
  }
  void Unroll() const;

  int width_;
  int height_;
  std::vector<Rgb> palette_;
  // Mutable for Unroll: the order of the ring is not part of the picture.
  mutable std::vector<std::uint8_t> pixels_;
  mutable int ring_columns_ = 0;
  mutable int ring_start_ = 0;
  // The palette entry of every grey: the dopplergram writes 220 greys a
  // column, and a search of 256 entries for each was most of a render's time.
  std::array<std::uint8_t, 256> grey_index_{};
  std::uint8_t pen_;
  std::uint8_t brush_;
  int pen_x_ = 0;
  int pen_y_ = 0;
  ColourMap level_colours_{};
  std::vector<Area> level_areas_;
};
