/*
 * Draws lines, rectangles, text and grey columns into a buffer of one palette index per byte.
 * Colours become indices through IndexOf, whose grey table the constructor fills, and shapes are
 * clipped before the pixel loops run. ScrollLeft turns the leading columns into a ring instead of
 * moving them, so a column's stored place can differ from its place in the picture. Code that
 * reaches pixels through Offset follows the ring; code that computes addresses itself must call
 * Unroll first.
 */
#include "picture/indexed_bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "picture/picture_font.h"

namespace {

constexpr int kSpectrumWidth = 205;
constexpr int kSpectrumHeight = 166;
constexpr int kDopplergramWidth = 794;
constexpr int kDopplergramHeight = 237;

int Red(Rgb c) {
  return int(c >> 16 & 0xFF);
}
int Green(Rgb c) {
  return int(c >> 8 & 0xFF);
}
int Blue(Rgb c) {
  return int(c & 0xFF);
}

// The half-open range [first, last) of steps k in [0, count) for which
// start + k * step lies in [0, size). Wide integers: callers may pass any int.
void ClipSteps(long long start, long long step, long long count, long long size, long long& first,
               long long& last) {
  first = 0;
  last = count;
  if (step > 0) {
    // The bounds are exact for steps of 1 and -1, which are what the callers pass. Start -3, size
    // 5 and count 10 give [3, 8), the positions 0 to 4. An empty range comes out as first >= last,
    // and last may then be negative.
    first = std::max(first, -start);
    last = std::min(last, size - start);
  } else if (step < 0) {
    // Going down from 7 with size 5 and count 10 also gives [3, 8): step 3 is at position 4 and
    // step 7 at 0.
    first = std::max(first, start - (size - 1));
    last = std::min(last, start + 1);
  } else if (start < 0 || start >= size) {
    last = 0;
  }
}

}  // namespace

IndexedBitmap::IndexedBitmap(int width, int height, std::vector<Rgb> palette)
    : width_(width), height_(height), palette_(std::move(palette)) {
  if (width_ <= 0 || height_ <= 0) throw std::invalid_argument("A picture needs a positive size");
  if (palette_.empty() || palette_.size() > 256)
    throw std::invalid_argument("A picture palette holds 1 to 256 colours");
  // This must come before the IndexOf calls below: white and black are greys, so IndexOf reads
  // them from this table.
  for (int g = 0; g < 256; ++g) grey_index_[g] = NearestIndex(Grey(g));
  pixels_.assign(std::size_t(width_) * std::size_t(height_), IndexOf(kWhite));
  pen_ = IndexOf(kBlack);
  brush_ = IndexOf(kWhite);
}

IndexedBitmap IndexedBitmap::SpectrumPicture() {
  std::vector<Rgb> palette(16);
  for (int i = 0; i < 15; ++i) palette[i] = Grey(16 * i);
  palette[15] = kWhite;
  return IndexedBitmap(kSpectrumWidth, kSpectrumHeight, std::move(palette));
}

IndexedBitmap IndexedBitmap::DopplergramPicture() {
  return IndexedBitmap(kDopplergramWidth, kDopplergramHeight, GreyPalette());
}

std::vector<Rgb> IndexedBitmap::GreyPalette() {
  std::vector<Rgb> palette(256);
  for (int g = 0; g < 256; ++g) palette[g] = Grey(g);
  return palette;
}

std::uint8_t IndexedBitmap::IndexOf(Rgb colour) const {
  const int red = Red(colour);
  if (red == Green(colour) && red == Blue(colour)) return grey_index_[red];
  return NearestIndex(colour);
}

std::uint8_t IndexedBitmap::NearestIndex(Rgb colour) const {
  colour &= 0xFFFFFF;
  int best = 0;
  // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry is
  // always accepted.
  int best_distance = 1 << 30;
  for (std::size_t i = 0; i < palette_.size(); ++i) {
    const Rgb entry = palette_[i];
    const int dr = Red(entry) - Red(colour);
    const int dg = Green(entry) - Green(colour);
    const int db = Blue(entry) - Blue(colour);
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly less, so the lower index wins a tie. In the spectrum's palette grey 120 is 8 away
    // from both entry 7 (112) and entry 8 (128), and becomes 7.
    if (distance < best_distance) {
      best = int(i);
      best_distance = distance;
      if (distance == 0) break;
    }
  }
  return std::uint8_t(best);
}

void IndexedBitmap::SetPenColor(Rgb colour) {
  pen_ = IndexOf(colour);
}
void IndexedBitmap::SetBrushColor(Rgb colour) {
  brush_ = IndexOf(colour);
}
Rgb IndexedBitmap::PenColor() const {
  return palette_[pen_];
}
Rgb IndexedBitmap::BrushColor() const {
  return palette_[brush_];
}

void IndexedBitmap::MoveTo(int x, int y) {
  pen_x_ = x;
  pen_y_ = y;
}

void IndexedBitmap::LineTo(int x, int y) {
  DrawLine(pen_x_, pen_y_, x, y);
  pen_x_ = x;
  pen_y_ = y;
}

// Joins the points without using or moving the pen position. Each segment leaves its end to the
// next one, so the last point stays unpainted, and fewer than two points draw nothing.
void IndexedBitmap::Polyline(std::span<const TracePoint> points) {
  for (std::size_t i = 1; i < points.size(); ++i)
    DrawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

// Bresenham from (x0, y0) towards (x1, y1), the end point excluded. Pixel k
// along the major axis has the minor offset k * minor / major rounded to the
// nearest integer, halves towards the start. Computing the first visible
// pixel's offset directly, instead of stepping from the start, lets the loop
// run over the visible steps only, however far outside the bitmap the ends lie.
void IndexedBitmap::DrawLine(int x0, int y0, int x1, int y1) {
  Unroll();
  // Widened before subtracting, since the difference of two ints can overflow an int.
  const long long dx = (long long)x1 - x0;
  const long long dy = (long long)y1 - y0;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long major = x_major ? std::llabs(dx) : std::llabs(dy);
  const unsigned long long minor = (unsigned long long)(x_major ? std::llabs(dy) : std::llabs(dx));
  const long long major_start = x_major ? x0 : y0;
  const long long minor_start = x_major ? y0 : x0;
  const long long major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const long long minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  const long long major_size = x_major ? width_ : height_;
  const long long minor_size = x_major ? height_ : width_;

  long long first = 0;
  long long last = 0;
  ClipSteps(major_start, major_step, major, major_size, first, last);
  // This also catches a line of zero length, where major is 0, before the divisions by major
  // below.
  if (first >= last) return;
  // The offset of the first visible step once, by division; then the exact
  // same quotient and remainder step by step, since minor <= major, so that
  // the offset grows by 0 or 1 a step.
  const auto major_u = (unsigned long long)major;
  // For a line from (0, 0) to (4, 2), steps 0 to 3 get the offsets 0, 0, 1, 1: the exact half at
  // step 1 stays at 0 because the comparison is strict.
  auto offset_at = [&](long long k) {
    // Both factors are below 2^32, so the product fits 64 unsigned bits.
    const unsigned long long product = (unsigned long long)k * minor;
    return (long long)(product / major_u) + (2 * (product % major_u) > major_u);
  };
  unsigned long long quotient = (unsigned long long)first * minor / major_u;
  unsigned long long remainder = (unsigned long long)first * minor % major_u;
  long long offset = (long long)quotient + (2 * remainder > major_u);
  // Moves on by one major step and tells whether the rounded offset grew. The remainder stays
  // below major_u, and minor is at most major_u, so one subtraction is enough to bring it back
  // into range.
  auto step = [&] {
    remainder += minor;
    if (remainder >= major_u) {
      remainder -= major_u;
      ++quotient;
    }
    const long long next = (long long)quotient + (2 * remainder > major_u);
    const bool moved = next != offset;
    offset = next;
    return moved;
  };

  const long long m_first = minor_start + minor_step * offset;
  const long long m_last = minor_start + minor_step * offset_at(last - 1);
  // The offset never shrinks along the line, so if the first and last visible steps are inside
  // across the minor axis, those between them are too.
  if (m_first >= 0 && m_first < minor_size && m_last >= 0 && m_last < minor_size) {
    // The whole visible run lies inside across the minor axis too: walk a
    // pointer. The spectrum trace is hundreds of such runs every tick.
    const std::ptrdiff_t major_stride = (x_major ? 1 : width_) * major_step;
    const std::ptrdiff_t minor_stride = (x_major ? width_ : 1) * minor_step;
    const long long M = major_start + major_step * first;
    std::uint8_t* p =
        &pixels_[std::size_t(x_major ? m_first : M) * width_ + std::size_t(x_major ? M : m_first)];
    for (long long k = first; k < last; ++k) {
      *p = pen_;
      p += major_stride;
      if (step()) p += minor_stride;
    }
    return;
  }
  for (long long k = first; k < last; ++k) {
    const long long m = minor_start + minor_step * offset;
    if (m >= 0 && m < minor_size) {
      const long long M = major_start + major_step * k;
      const int px = int(x_major ? M : m);
      const int py = int(x_major ? m : M);
      pixels_[std::size_t(py) * width_ + px] = pen_;
    }
    // Needed for the pixels left out as well, or the offset would fall behind k.
    step();
  }
}

void IndexedBitmap::SetPixel(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[Offset(x, y)] = IndexOf(colour);
}

void IndexedBitmap::SetColumnGreys(int x, int top, std::span<const std::uint8_t> greys) {
  if (x < 0 || x >= width_) return;
  const int first = std::max(top, 0);
  // Rows above the picture are skipped together with their greys: with top at -3, row 0 takes
  // greys[3].
  const int last = std::min<long long>(top + (long long)greys.size(), height_);
  if (first >= last) return;
  // Adding width_ stays in the same picture column even while the ring is turned, because every
  // row is turned by the same amount.
  std::uint8_t* pixel = &pixels_[Offset(x, first)];
  for (int y = first; y < last; ++y, pixel += width_) *pixel = grey_index_[greys[y - top]];
}

void IndexedBitmap::CopyColumn(const IndexedBitmap& from, int from_x, int x, int top, int rows) {
  if (x < 0 || x >= width_ || from_x < 0 || from_x >= from.width_) return;
  const int first = std::max(top, 0);
  const int end = std::min({top + rows, height_, from.height_});
  if (first >= end) return;
  // Each picture finds the column through its own Offset, so the two rings may stand at different
  // starts and neither has to be unrolled.
  std::uint8_t* to = &pixels_[Offset(x, first)];
  const std::uint8_t* source = &from.pixels_[from.Offset(from_x, first)];
  for (int y = first; y < end; ++y, to += width_, source += from.width_) *to = *source;
}

Rgb IndexedBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
  return palette_[IndexAt(x, y)];
}

void IndexedBitmap::FillRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  Unroll();
  for (int y = top; y < bottom; ++y)
    std::memset(&pixels_[std::size_t(y) * width_ + left], brush_, std::size_t(right - left));
}

// Each side leaves its end corner to the next side. A 4 x 3 frame is painted as 3 + 2 + 3 + 2 = 10
// pixels, its whole border, each once.
void IndexedBitmap::FrameRect(int left, int top, int right, int bottom) {
  MoveTo(left, top);
  LineTo(right - 1, top);
  LineTo(right - 1, bottom - 1);
  LineTo(left, bottom - 1);
  LineTo(left, top);
}

void IndexedBitmap::CopyRect(int dx, int dy, int sx, int sy, int width, int height) {
  // Only pixels whose source and destination both lie in the bitmap move.
  long long x_first = 0, x_last = 0, y_first = 0, y_last = 0;
  long long first = 0, last = 0;
  // The ranges count columns and rows within the block, not in the picture, so those of source and
  // destination can be intersected directly.
  ClipSteps(sx, 1, width, width_, x_first, x_last);
  ClipSteps(dx, 1, width, width_, first, last);
  x_first = std::max(x_first, first);
  x_last = std::min(x_last, last);
  ClipSteps(sy, 1, height, height_, y_first, y_last);
  ClipSteps(dy, 1, height, height_, first, last);
  y_first = std::max(y_first, first);
  y_last = std::min(y_last, last);
  if (x_first >= x_last || y_first >= y_last) return;
  Unroll();

  const std::size_t count = std::size_t(x_last - x_first);
  const auto copy_row = [&](long long r) {
    std::uint8_t* to = &pixels_[std::size_t(dy + r) * width_ + std::size_t(dx + x_first)];
    const std::uint8_t* from = &pixels_[std::size_t(sy + r) * width_ + std::size_t(sx + x_first)];
    // When dy equals sy the source and destination overlap within one row, which memmove allows
    // and memcpy does not.
    std::memmove(to, from, count);
  };
  // Rows in the order that reads each source row before it is overwritten.
  if (dy > sy) {
    for (long long r = y_last - 1; r >= y_first; --r) copy_row(r);
  } else {
    for (long long r = y_first; r < y_last; ++r) copy_row(r);
  }
}

void IndexedBitmap::ScrollLeft(int columns) {
  // These widths make no usable ring: below 2 nothing moves, and above width_ the ring would run
  // past the row. CopyRect clips both cases.
  if (columns < 2 || columns > width_) {
    CopyRect(0, 0, 1, 0, columns - 1, height_);
    return;
  }
  // ring_start_ only has meaning for the ring width it was made with, so the old ring is put in
  // order before the width changes.
  if (columns != ring_columns_) {
    Unroll();
    ring_columns_ = columns;
  }
  // The column that becomes the last is the old first; the last keeps its
  // pixels, as the copy leaves them.
  const int old_start = ring_start_;
  // With 5 columns A B C D E and start 0, stored column 0 gets E and the start becomes 1. The
  // picture then reads B C D E E, just as the copy would leave it.
  const int old_last = old_start == 0 ? columns - 1 : old_start - 1;
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* row = &pixels_[std::size_t(y) * std::size_t(width_)];
    row[old_start] = row[old_last];
  }
  ring_start_ = old_start + 1 == columns ? 0 : old_start + 1;
}

// Rotates every row so that stored and picture columns agree again. What the picture shows does
// not change, which is why const methods may call it. ring_columns_ is kept, so the next
// ScrollLeft of the same width carries on, and with the start at 0 the call costs nothing.
void IndexedBitmap::Unroll() const {
  if (ring_start_ == 0) return;
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* row = &pixels_[std::size_t(y) * std::size_t(width_)];
    std::rotate(row, row + ring_start_, row + ring_columns_);
  }
  ring_start_ = 0;
}

static const PictureFont& RequireFont() {
  const PictureFont* font = CurrentPictureFont();
  if (font == nullptr)
    throw std::logic_error("No picture font installed: call SetPictureFont at start-up");
  return *font;
}

void IndexedBitmap::TextOut(int x, int y, std::string_view text) {
  const PictureFont& font = RequireFont();
  const int width = font.TextWidth(text);
  const int height = font.TextHeight();
  if (width <= 0 || height <= 0) return;
  std::vector<std::uint8_t> mask;
  font.Render(text, mask);
  // The loop below indexes the mask by width and height without further checks, so a mask of
  // another size must not get past here.
  if (mask.size() != std::size_t(width) * std::size_t(height))
    throw std::logic_error("The picture font rendered a mask of the wrong size");
  const std::uint8_t ink = IndexOf(kBlack);
  long long col_first = 0, col_last = 0, row_first = 0, row_last = 0;
  ClipSteps(x, 1, width, width_, col_first, col_last);
  ClipSteps(y, 1, height, height_, row_first, row_last);
  Unroll();
  for (long long row = row_first; row < row_last; ++row) {
    const long long mask_row = row * width;
    // This can be negative when the text starts left of the picture, but adding col_first brings
    // it back inside: with x at -3 and y at 0 it is -3, and the first column drawn is 3.
    const long long picture_row = (y + row) * width_ + x;
    for (long long col = col_first; col < col_last; ++col)
      pixels_[std::size_t(picture_row + col)] =
          mask[std::size_t(mask_row + col)] != 0 ? ink : brush_;
  }
}

int IndexedBitmap::TextWidth(std::string_view text) const {
  return RequireFont().TextWidth(text);
}

int IndexedBitmap::TextHeight() const {
  return RequireFont().TextHeight();
}

// Only records the choice, replacing any earlier areas; the pixels and the palette stay as they
// are.
void IndexedBitmap::ShowLevelsIn(ColourMap map, std::vector<Area> areas) {
  level_colours_ = map;
  level_areas_ = std::move(areas);
}
