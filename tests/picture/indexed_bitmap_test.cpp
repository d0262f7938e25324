/*
 * Checks the drawing of IndexedBitmap against results worked out another way: listed pixels, a
 * plain stepping line, a pixel-by-pixel model of a copy, or a second picture drawn by a simpler
 * route. Black-and-white pictures show which pixels were touched, and numbered greys show where
 * moved pixels came from. Many cases reach past the edges or to the ends of the int range, where
 * clipping must neither overflow nor bend a line. Scrolling is tested with long random sequences
 * applied to two pictures at once. Text depends on one global font, which the tests replace and
 * put back.
 */
#include "picture/indexed_bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "picture/picture_font.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// A small picture whose palette tells painted (black) from untouched (white).
IndexedBitmap BlackAndWhite(int width = 12, int height = 10) {
  // A new picture is white with a black pen and a white brush, so lines show at once, but a fill
  // shows only after SetBrushColor.
  return IndexedBitmap(width, height, {kBlack, kWhite});
}

PixelSet BlackPixels(const IndexedBitmap& picture) {
  PixelSet found;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (picture.GetPixel(x, y) == kBlack) found.insert({x, y});
  return found;
}

// The incremental form of the raster line: one pixel per step of the major
// axis, the minor axis stepping once the error passes one half, halves staying
// on the start's side; the end point is left out.
PixelSet ReferenceLine(int x0, int y0, int x1, int y1, int width, int height) {
  PixelSet found;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
  const bool x_major = dx >= dy;
  const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
  int x = x0, y = y0;
  // The terms are doubled to stay in whole numbers. From (0,0) to (4,2) the error starts at 0, so
  // y stays for the first step; it becomes 4, so y rises after (1,0) and the error returns to 0.
  // That gives (0,0), (1,0), (2,1), (3,1).
  int error = 2 * minor - major;
  for (int k = 0; k < major; ++k) {
    // Pixels outside are dropped only when recorded. The stepping still runs the full length, so
    // the visible part keeps the slope of the whole line.
    if (x >= 0 && y >= 0 && x < width && y < height) found.insert({x, y});
    if (error > 0) {
      (x_major ? y : x) += x_major ? sy : sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    (x_major ? x : y) += x_major ? sx : sy;
  }
  return found;
}

TEST(NewPicture, IsWhiteWithBlackPenAndWhiteBrush) {
  struct Case {
    IndexedBitmap picture;
    int width, height, bits;
    std::size_t colours;
    // White is the last entry of either palette, so its index differs with the depth.
    std::uint8_t white;
  };
  const Case cases[] = {
      {IndexedBitmap::SpectrumPicture(), 205, 166, 4, 16, 15},
      {IndexedBitmap::DopplergramPicture(), 794, 237, 8, 256, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(c.picture.Width(), c.width);
    EXPECT_EQ(c.picture.Height(), c.height);
    EXPECT_EQ(c.picture.BitsPerPixel(), c.bits);
    ASSERT_EQ(c.picture.Palette().size(), c.colours);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(c.picture.IndexAt(x, y), c.white) << x << "," << y;
    EXPECT_EQ(c.picture.PenColor(), kBlack);
    EXPECT_EQ(c.picture.BrushColor(), kWhite);
  }
}

TEST(Palette, SpectrumHoldsSixteenGreysAndMapsColoursToTheNearest) {
  IndexedBitmap picture = IndexedBitmap::SpectrumPicture();
  // Fifteen entries rise by 16 from black to 0xE0, and the last is white instead of 0xF0, so the
  // final gap is 31 levels wide.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(picture.Palette()[i], Grey(16 * i)) << i;
  EXPECT_EQ(picture.Palette()[15], kWhite);

  // 0x17 is 7 from 0x10 and 9 from 0x20, so it takes entry 1. 0xF0 is 15 from white and 16 from
  // 0xE0, so it becomes white. For pure red the squared distance over the three channels is least
  // at grey 255 / 3 = 85, and entry 5, at 80, is the closest to that.
  const struct {
    Rgb drawn;
    std::uint8_t index;
  } cases[] = {
      {kBlack, 0}, {Grey(0xE0), 14}, {kWhite, 15}, {Grey(0x17), 1}, {Grey(0xF0), 15}, {0xFF0000, 5},
  };
  for (const auto& c : cases) {
    picture.SetPixel(3, 4, c.drawn);
    EXPECT_EQ(picture.IndexAt(3, 4), c.index) << std::hex << c.drawn;
    EXPECT_EQ(picture.GetPixel(3, 4), picture.Palette()[c.index]);
  }
}

TEST(Palette, DopplergramReadsEveryGreyBackUnchanged) {
  IndexedBitmap picture = IndexedBitmap::DopplergramPicture();
  // With 256 greys the index equals the level, so nothing is rounded.
  for (int g = 0; g < 256; ++g) {
    picture.SetPixel(g, 7, Grey(g));
    ASSERT_EQ(picture.GetPixel(g, 7), Grey(g));
    ASSERT_EQ(picture.IndexAt(g, 7), g);
  }
}

TEST(Pixels, OutsideThePictureAreIgnoredAndReadWhite) {
  IndexedBitmap picture = BlackAndWhite();
  // 12 and 10 are the first column and row past the edges. The pairs from the ends of the int
  // range would overflow an offset worked out before the bounds are checked.
  for (const Pixel& p : {Pixel{-1, 0}, Pixel{0, -1}, Pixel{12, 0}, Pixel{0, 10},
                         Pixel{INT_MIN, INT_MAX}, Pixel{INT_MAX, INT_MIN}}) {
    picture.SetPixel(p.first, p.second, kBlack);
    EXPECT_EQ(picture.GetPixel(p.first, p.second), kWhite);
  }
  // Catches writes that land on another pixel: in a row-by-row buffer, an unchecked (12,0) would
  // fall on (0,1).
  EXPECT_TRUE(BlackPixels(picture).empty());
}

struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
  // A set compares which pixels were painted, not their order or whether one was painted twice.
  PixelSet expected;
};

class LineTo : public testing::TestWithParam<LineCase> {};

TEST_P(LineTo, PaintsTheStartButNotTheEnd) {
  const LineCase& c = GetParam();
  IndexedBitmap picture = BlackAndWhite();
  // Moving paints nothing by itself, as the NoLength case shows by expecting an empty set.
  picture.MoveTo(c.x0, c.y0);
  picture.LineTo(c.x1, c.y1);
  EXPECT_EQ(BlackPixels(picture), c.expected);
}

// Shallow and ShallowBackwards join the same two points but differ, because a tie stays on the
// start's side: at x = 1 the first has y = 0 and the second y = 1. FarOutsideBothEnds spans 2^32 -
// 1 columns, a difference that does not fit an int and is far too long to step through pixel by
// pixel. In HugeDiagonal the length of 2000000000 fits, but twice that does not.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTo,
    testing::Values(
        LineCase{"Right", 1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        LineCase{"Left", 5, 2, 1, 2, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        LineCase{"Down", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
        LineCase{"Up", 3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}},
        LineCase{"DiagonalDownRight", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"DiagonalUpLeft", 4, 4, 0, 0, {{4, 4}, {3, 3}, {2, 2}, {1, 1}}},
        LineCase{"DiagonalUpRight", 1, 5, 4, 2, {{1, 5}, {2, 4}, {3, 3}}},
        LineCase{"Shallow", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        LineCase{"ShallowBackwards", 4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}}},
        LineCase{"Steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        LineCase{"OneStep", 6, 6, 7, 6, {{6, 6}}}, LineCase{"NoLength", 6, 6, 6, 6, {}},
        LineCase{"EnteringFromTheLeft", -3, 2, 5, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        LineCase{"LeavingAtTheBottom", 1, 7, 1, 30, {{1, 7}, {1, 8}, {1, 9}}},
        LineCase{"FarOutsideBothEnds",
                 INT_MIN,
                 3,
                 INT_MAX,
                 3,
                 {{0, 3},
                  {1, 3},
                  {2, 3},
                  {3, 3},
                  {4, 3},
                  {5, 3},
                  {6, 3},
                  {7, 3},
                  {8, 3},
                  {9, 3},
                  {10, 3},
                  {11, 3}}},
        LineCase{"HugeDiagonal",
                 -1000000000,
                 -1000000000,
                 1000000000,
                 1000000000,
                 {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}},
        LineCase{"MissesThePicture", -10, -3, 20, -1, {}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Lines, ClippedLinesPaintTheVisiblePartOfTheFullLine) {
  const int width = 12, height = 10;
  // The grid gives 2835 lines, with ends inside the picture and beyond each of its sides. A
  // clipper that moved the start to the edge and began there with a fresh error term would round
  // differently from the full line and fail.
  for (int x0 = -14; x0 <= 26; x0 += 5)
    for (int y0 = -12; y0 <= 22; y0 += 4)
      for (int x1 = -13; x1 <= 25; x1 += 6)
        for (int y1 = -11; y1 <= 21; y1 += 7) {
          IndexedBitmap picture = BlackAndWhite(width, height);
          picture.MoveTo(x0, y0);
          picture.LineTo(x1, y1);
          ASSERT_EQ(BlackPixels(picture), ReferenceLine(x0, y0, x1, y1, width, height))
              << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
        }
}

TEST(Lines, PenStaysAtTheEndPoint) {
  IndexedBitmap picture = BlackAndWhite();
  picture.MoveTo(2, 1);
  picture.LineTo(2, 3);
  // Starts where the last line ended and so paints (2,3), which that line left out; joined lines
  // have no gap and paint no corner twice.
  picture.LineTo(5, 3);
  EXPECT_EQ(BlackPixels(picture), (PixelSet{{2, 1}, {2, 2}, {2, 3}, {3, 3}, {4, 3}}));
}

TEST(Lines, PaintWithThePenColour) {
  IndexedBitmap picture = IndexedBitmap::SpectrumPicture();
  picture.SetPenColor(Grey(0xE0));
  picture.MoveTo(0, 27);
  picture.LineTo(204, 27);
  // The line ends at column 204, the last one, so that column keeps its white index 15 while the
  // rest take 14.
  for (int x = 0; x < 205; ++x) EXPECT_EQ(picture.IndexAt(x, 27), x < 204 ? 14 : 15) << x;
  EXPECT_EQ(picture.PenColor(), Grey(0xE0));
}

TEST(Polyline, JoinsThePointsLeavesTheLastOutAndKeepsThePen) {
  IndexedBitmap picture = BlackAndWhite();
  picture.MoveTo(8, 6);
  const TracePoint points[] = {{0, 0}, {3, 0}, {3, 3}};
  picture.Polyline(points);
  EXPECT_EQ(BlackPixels(picture), (PixelSet{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}));

  // From the kept position (8,6) this line must paint (8,6). Had Polyline left the pen at (3,3),
  // the line would run down the diagonal and miss that pixel.
  picture.LineTo(8, 8);
  EXPECT_TRUE(BlackPixels(picture).count({8, 6}));

  IndexedBitmap untouched = BlackAndWhite();
  // A single point has no segment and an empty span has no points, so neither paints anything.
  untouched.Polyline(std::span<const TracePoint>(points, 1));
  untouched.Polyline({});
  EXPECT_TRUE(BlackPixels(untouched).empty());
}

TEST(FillRect, IncludesLeftAndTopAndExcludesRightAndBottom) {
  // Swapped corners, as in (6, 6, 2, 2), fill nothing instead of being put in order. From INT_MIN
  // to INT_MAX the width does not fit an int, so the edges have to be clipped before a size is
  // worked out.
  const struct {
    int left, top, right, bottom;
    int x_first, y_first, x_end, y_end;  // expected filled block, half-open
  } cases[] = {
      {2, 3, 5, 6, 2, 3, 5, 6},       {-5, -5, 2, 2, 0, 0, 2, 2},
      {10, 8, 40, 40, 10, 8, 12, 10}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 12, 10},
      {5, 5, 5, 9, 0, 0, 0, 0},       {6, 6, 2, 2, 0, 0, 0, 0},
      {20, 2, 30, 4, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    IndexedBitmap picture = BlackAndWhite();
    picture.SetBrushColor(kBlack);
    picture.FillRect(c.left, c.top, c.right, c.bottom);
    PixelSet expected;
    for (int y = c.y_first; y < c.y_end; ++y)
      for (int x = c.x_first; x < c.x_end; ++x) expected.insert({x, y});
    EXPECT_EQ(BlackPixels(picture), expected)
        << c.left << "," << c.top << "," << c.right << "," << c.bottom;
  }
}

TEST(FrameRect, OutlinesTheAreaFillRectFillsAndLeavesThePenAtItsCorner) {
  IndexedBitmap picture = BlackAndWhite();
  picture.FrameRect(2, 3, 6, 7);
  PixelSet expected;
  // Right and bottom are excluded here too: for (2, 3, 6, 7) the outline lies in columns 2 and 5
  // and in rows 3 and 6.
  for (int x = 2; x < 6; ++x) expected.insert({x, 3}), expected.insert({x, 6});
  for (int y = 3; y < 7; ++y) expected.insert({2, y}), expected.insert({5, y});
  EXPECT_EQ(BlackPixels(picture), expected);
  // From the corner (2,3) this line goes straight up through (2,2); from another corner it would
  // miss that pixel.
  picture.LineTo(2, 0);
  EXPECT_EQ(picture.GetPixel(2, 2), kBlack);
}

// Every pixel a different grey, so that each moved pixel shows where it came from.
IndexedBitmap Numbered(int width, int height) {
  // The dopplergram's palette gives each grey back unchanged, and the 9 x 7 picture used below has
  // 63 pixels, fewer than 256, so no grey occurs twice.
  IndexedBitmap picture(width, height, IndexedBitmap::DopplergramPicture().Palette());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, Grey((x + width * y) % 256));
  return picture;
}

TEST(CopyRect, MovesOverlappingBlocksInEitherDirection) {
  const int width = 9, height = 7;
  // The first six cases overlap source and target in different directions, so one fixed copying
  // order would overwrite pixels before they were read. Zero and negative sizes must change
  // nothing, and the last cases reach the ends of the int range.
  const struct {
    int dx, dy, sx, sy, w, h;
  } cases[] = {
      {0, 0, 1, 0, 8, 7},       {1, 0, 0, 0, 8, 7},
      {0, 0, 0, 1, 9, 6},       {0, 1, 0, 0, 9, 6},
      {3, 2, 1, 1, 5, 4},       {1, 1, 3, 2, 5, 4},
      {2, 0, 0, 3, 4, 4},       {-2, 1, 1, 0, 6, 4},
      {4, 4, -1, -2, 6, 6},     {0, 0, 6, 5, 9, 9},
      {1, 1, 2, 2, 0, 3},       {1, 1, 2, 2, -4, 3},
      {INT_MIN, 0, 0, 0, 9, 7}, {0, 0, INT_MAX, 0, INT_MAX, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy
                                    << " size " << c.w << "x" << c.h);
    // Expected pixels come from this untouched copy, so a move that reads pixels it has already
    // overwritten is caught.
    const IndexedBitmap before = Numbered(width, height);
    IndexedBitmap picture = before;
    picture.CopyRect(c.dx, c.dy, c.sx, c.sy, c.w, c.h);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Wide arithmetic: the cases reach the ends of the int range.
        const long long i = (long long)x - c.dx, j = (long long)y - c.dy;
        const long long from_x = c.sx + i, from_y = c.sy + j;
        // A pixel changes only if it lies in the target block and its source lies in the picture;
        // otherwise it keeps its value. With {4, 4, -1, -2, 6, 6}, (4,4) would come from (-1,-2)
        // and stays as it was, while (5,6) takes the pixel at (0,0).
        const bool moved = i >= 0 && i < c.w && j >= 0 && j < c.h && from_x >= 0 &&
                           from_x < width && from_y >= 0 && from_y < height;
        const Rgb expected =
            moved ? before.GetPixel(int(from_x), int(from_y)) : before.GetPixel(x, y);
        ASSERT_EQ(picture.GetPixel(x, y), expected) << x << "," << y;
      }
  }
}

TEST(CopyRect, DopplergramScrollShiftsEveryRowOneColumnLeft) {
  IndexedBitmap picture = IndexedBitmap::DopplergramPicture();
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, Grey((x * 7 + y * 13) % 256));
  const IndexedBitmap before = picture;
  // Columns 0 to 790 take the values of columns 1 to 791; columns 791 to 793 stay as they were.
  picture.CopyRect(0, 0, 1, 0, 791, 237);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      ASSERT_EQ(picture.IndexAt(x, y), before.IndexAt(x < 791 ? x + 1 : x, y)) << x << "," << y;
}

// The ring scroll against the copy it stands for, with every other drawing
// and reading mixed in: whatever happens between scrolls, the two pictures
// must hold the same pixels, and Pixels() must read them in order.
TEST(ScrollLeft, IsTheOneColumnCopyWhateverIsDrawnInBetween) {
  IndexedBitmap ring = IndexedBitmap::DopplergramPicture();
  for (int y = 0; y < ring.Height(); ++y)
    for (int x = 0; x < ring.Width(); ++x) ring.SetPixel(x, y, Grey((x * 7 + y * 13) % 256));
  IndexedBitmap copied = ring;
  // The fixed seed makes each run draw the same sequence, so a failing step number can be reached
  // again.
  std::mt19937 random(4);
  const auto any = [&](int below) { return int(random() % unsigned(below)); };
  for (int step = 0; step < 3000; ++step) {
    // About 60 steps in 100 scroll, some 1800 in all, which is more than twice the width of 794,
    // so a ring that moves one column at a time wraps round during the run.
    const int what = any(100);
    if (what < 60) {
      // The argument counts the columns taking part, including the last, which keeps its value.
      // 792 columns therefore match a copy of 791 from column 1, and columns 792 and 793 must not
      // move at all.
      ring.ScrollLeft(792);
      copied.CopyRect(0, 0, 1, 0, 791, 237);
    } else if (what < 85) {
      // x runs from -3 to 796 and y from -2 to 237, so some points fall just outside the picture.
      const int x = any(800) - 3, y = any(240) - 2;
      const Rgb colour = Grey(any(256));
      ring.SetPixel(x, y, colour);
      copied.SetPixel(x, y, colour);
    } else if (what < 90) {
      const int x0 = any(794), y0 = any(237), x1 = any(794), y1 = any(237);
      for (IndexedBitmap* p : {&ring, &copied}) {
        p->SetPenColor(Grey(step % 256));
        p->MoveTo(x0, y0);
        p->LineTo(x1, y1);
      }
    } else if (what < 94) {
      const int left = any(794), top = any(237), right = left + any(40), bottom = top + any(20);
      for (IndexedBitmap* p : {&ring, &copied}) {
        p->SetBrushColor(Grey(step % 256));
        p->FillRect(left, top, right, bottom);
      }
    } else if (what < 97) {
      const int sx = any(794), sy = any(237), dx = any(794), dy = any(237);
      // Source and target are chosen freely, so blocks may overlap, run past the edges or lie
      // across the place where the ring wraps.
      ring.CopyRect(dx, dy, sx, sy, 30, 12);
      copied.CopyRect(dx, dy, sx, sy, 30, 12);
    } else {
      // Reading the whole picture in the middle of the run also checks that scrolling and drawing
      // still work after Pixels() has been called.
      ASSERT_EQ(0, std::memcmp(ring.Pixels(), copied.Pixels(), 794 * 237)) << "step " << step;
    }
    // One random pixel at each step is cheap and shows a difference near the step that caused it,
    // long before the full comparison at the end.
    const int x = any(794), y = any(237);
    ASSERT_EQ(ring.IndexAt(x, y), copied.IndexAt(x, y)) << "step " << step;
    ASSERT_EQ(ring.GetPixel(x, y), copied.GetPixel(x, y)) << "step " << step;
  }
  for (int y = 0; y < ring.Height(); ++y)
    for (int x = 0; x < ring.Width(); ++x)
      ASSERT_EQ(ring.IndexAt(x, y), copied.IndexAt(x, y)) << x << "," << y;
  EXPECT_EQ(0, std::memcmp(ring.Pixels(), copied.Pixels(), 794 * 237));
}

// The dopplergram's columns go in whole; on a scrolled ring, clipped, they
// must land where SetPixel puts each pixel.
TEST(SetColumnGreys, IsSetPixelDownTheColumn) {
  IndexedBitmap ring = IndexedBitmap::DopplergramPicture();
  IndexedBitmap plain = IndexedBitmap::DopplergramPicture();
  std::mt19937 random(8);
  const auto any = [&](int below) { return int(random() % unsigned(below)); };
  std::vector<std::uint8_t> greys(260);
  for (int step = 0; step < 400; ++step) {
    // Both pictures scroll, over the full width this time, so the only difference between them is
    // how the column is written.
    ring.ScrollLeft(794);
    plain.ScrollLeft(794);
    // The column may lie up to 3 places left of the picture or past its right edge, and top runs
    // from -20 to 239, so columns are cut at either end or miss the picture.
    const int x = any(800) - 3, top = any(260) - 20;
    // At most 259, which fits the 260 bytes of greys; 0 is possible and must write nothing.
    const std::size_t length = std::size_t(any(260));
    for (std::size_t k = 0; k < length; ++k) greys[k] = std::uint8_t(any(256));
    ring.SetColumnGreys(x, top, std::span(greys.data(), length));
    for (std::size_t k = 0; k < length; ++k) plain.SetPixel(x, top + int(k), Grey(greys[k]));
  }
  EXPECT_EQ(0, std::memcmp(ring.Pixels(), plain.Pixels(), 794 * 237));
}

// Inks a checkerboard in cells three pixels wide per character and four high.
class CheckerFont : public PictureFont {
 public:
  int TextWidth(std::string_view text) const override { return 3 * int(text.size()); }
  int TextHeight() const override { return 4; }
  // Fills one byte for each pixel, row by row, nonzero where there is ink. assign both sizes and
  // clears the mask, so nothing from an earlier text remains.
  void Render(std::string_view text, std::vector<std::uint8_t>& mask) const override {
    const int width = TextWidth(text);
    mask.assign(std::size_t(width) * 4, 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < width; ++x) mask[std::size_t(y) * width + x] = (x + y) % 2 == 0;
  }
};

// Makes the checker font current for each test. The old font goes back in TearDown, before font_
// is destroyed with the fixture, so the global pointer is not left pointing at it.
class Text : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = CurrentPictureFont();
    SetPictureFont(&font_);
  }
  void TearDown() override { SetPictureFont(previous_); }

  // What TextOut("ab") at (x, y) must leave in a 12 x 10 picture painted
  // grey 0x80 (index 2), with the brush grey 0xC0 (index 3).
  static std::vector<std::uint8_t> Expected(int x, int y) {
    std::vector<std::uint8_t> pixels(12 * 10, 2);
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 6; ++col) {
        // Worked out in long long, since adding a column to an x of INT_MAX would overflow an int.
        const long long px = (long long)x + col, py = (long long)y + row;
        if (px < 0 || py < 0 || px >= 12 || py >= 10) continue;
        // Ink is black, index 0, whatever the brush is; the gaps take the brush colour, index 3,
        // and hide what was beneath.
        pixels[std::size_t(py * 12 + px)] = (col + row) % 2 == 0 ? 0 : 3;
      }
    return pixels;
  }

  CheckerFont font_;
  const PictureFont* previous_ = nullptr;
};

TEST_F(Text, InksBlackOnAnOpaqueCellOfTheBrushClippedToThePicture) {
  // The cell is 6 wide and 4 high: at x = -5 just its last column shows, and at -6 it is entirely
  // outside. 12 and 10 start right past the far edges.
  const Pixel origins[] = {{2, 1},  {-5, 3}, {-2, -2},     {9, 8},       {12, 0},
                           {0, 10}, {-6, 0}, {INT_MIN, 0}, {INT_MAX, 5}, {3, INT_MIN}};
  for (const Pixel& at : origins) {
    IndexedBitmap picture(12, 10, {kBlack, kWhite, Grey(0x80), Grey(0xC0)});
    // The background gets a grey of its own, so untouched pixels differ both from the ink and from
    // the cell's gaps.
    picture.SetBrushColor(Grey(0x80));
    picture.FillRect(0, 0, 12, 10);
    picture.SetBrushColor(Grey(0xC0));
    picture.TextOut(at.first, at.second, "ab");
    const std::vector<std::uint8_t> expected = Expected(at.first, at.second);
    // Pixels() gives one byte for each pixel with no padding between rows, so 12 * 10 bytes are
    // the whole picture.
    const std::vector<std::uint8_t> got(picture.Pixels(), picture.Pixels() + 12 * 10);
    EXPECT_EQ(got, expected) << "at " << at.first << "," << at.second;
  }
}

TEST_F(Text, WidthComesFromThePictureFont) {
  const IndexedBitmap picture = BlackAndWhite();
  EXPECT_EQ(picture.TextWidth("07"), 6);
  EXPECT_EQ(picture.TextWidth(""), 0);
}

TEST(TextWithoutFont, FailsLoudly) {
  // The font is global, so the one in use is remembered here and put back at the end for the tests
  // that follow.
  const PictureFont* previous = CurrentPictureFont();
  SetPictureFont(nullptr);
  IndexedBitmap picture = BlackAndWhite();
  EXPECT_THROW(picture.TextOut(0, 0, "00"), std::logic_error);
  EXPECT_THROW((void)picture.TextWidth("00"), std::logic_error);
  SetPictureFont(previous);
}

TEST(Construction, RefusesImpossiblePictures) {
  EXPECT_THROW(IndexedBitmap(0, 5, {kWhite}), std::invalid_argument);
  EXPECT_THROW(IndexedBitmap(5, -1, {kWhite}), std::invalid_argument);
  EXPECT_THROW(IndexedBitmap(5, 5, {}), std::invalid_argument);
  // 257 colours are one more than a one-byte index can tell apart.
  EXPECT_THROW(IndexedBitmap(5, 5, std::vector<Rgb>(257, kWhite)), std::invalid_argument);
}

}  // namespace
