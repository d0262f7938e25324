#include "display/dopplergram_series.h"

#include <algorithm>
#include <utility>

#include "display/plot_texts.h"

namespace {

constexpr int kHeight = 237;
constexpr int kSeparatorRow = 205;
// The spectrum rows, the separator and the time strip: what a column holds.
constexpr int kColumnRows = 220;
constexpr int kAnnotationTop = kColumnRows;

// A picture as the window's starts: white, with the separator across.
IndexedBitmap BlankPicture(int width) {
  IndexedBitmap picture(width, kHeight, IndexedBitmap::GreyPalette());
  picture.SetBrushColor(kWhite);
  picture.FillRect(0, 0, width, kHeight);
  picture.SetPenColor(kBlack);
  picture.MoveTo(0, kSeparatorRow);
  picture.LineTo(width, kSeparatorRow);
  return picture;
}

void CopyColumn(const IndexedBitmap& from, int from_x, IndexedBitmap& to, int to_x) {
  to.CopyColumn(from, from_x, to_x, 0, kColumnRows);
}

}  // namespace

DopplergramSeries::DopplergramSeries(const LocaleTexts& locale, std::string title,
                                     int maximum_width)
    : locale_(locale),
      title_(std::move(title)),
      maximum_width_(maximum_width),
      picture_(BlankPicture(maximum_width)) {}

std::optional<std::string> DopplergramSeries::ColumnDrawn(const IndexedBitmap& view, int left,
                                                          int x, const ColumnStamp& stamp,
                                                          const PictureSink& sink) {
  std::optional<std::string> failure;
  // The next picture's columns overwrite this one's whole, annotation aside,
  // which is drawn again: nothing to clear.
  if (held_ == maximum_width_) {
    failure = HandOn(sink, pictures_ + 1);
    held_ = 0;
  }
  if (held_ == 0) first_ = stamp;
  last_ = stamp;
  // An hour's label reaches back over columns already copied; what would
  // fall into the picture before is left out.
  for (int from = std::max(left, 0); from <= x; ++from) {
    const int to = held_ - (x - from);
    if (to >= 0) CopyColumn(view, from, picture_, to);
  }
  ++held_;
  ++columns_;
  return failure;
}

std::optional<std::string> DopplergramSeries::Finish(const PictureSink& sink) {
  if (held_ < kMinimumWidth) {
    IndexedBitmap last = BlankPicture(kMinimumWidth);
    for (int x = 0; x < held_; ++x) CopyColumn(picture_, x, last, x);
    picture_ = std::move(last);
  } else if (held_ < maximum_width_) {
    IndexedBitmap last = BlankPicture(held_);
    for (int x = 0; x < held_; ++x) CopyColumn(picture_, x, last, x);
    picture_ = std::move(last);
  }
  return HandOn(sink, pictures_ == 0 ? 0 : pictures_ + 1);
}

std::optional<std::string> DopplergramSeries::HandOn(const PictureSink& sink, int number) {
  picture_.SetBrushColor(kWhite);
  picture_.FillRect(0, kAnnotationTop, picture_.Width(), kHeight);
  // A recording with no column has no span to state: the title alone.
  const std::string annotation =
      held_ == 0 ? title_
                 : SpanAnnotation(locale_, first_.time, last_.time, last_.settings, title_);
  picture_.TextOut(3, kAnnotationTop, annotation);
  ++pictures_;
  return sink(picture_, number);
}
