#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "display/column_times.h"
#include "display/locale_texts.h"
#include "picture/indexed_bitmap.h"

// A render's whole dopplergram, every column once, in pictures as wide as
// their columns: the view's rows, greys, time marks and hour labels copied
// column for column as the view draws them, and an annotation stating each
// picture's own span. A recording of more than max_width columns becomes
// consecutive pictures of max_width columns each (the last one the rest);
// a picture is handed on as soon as the column after it arrives, so that a
// day's series never lies in memory at once.
//
// 16000 columns is the widest picture that common tools open whole: the
// limit of ImageMagick's policy as Debian ships it (many stations' scripts
// crop and convert with it), under the 16384 of most graphics chips' largest
// texture, which viewers drawing through them cannot exceed. A picture never gets narrower than the window's own
// (kMinimumWidth), whose annotation would not fit; the columns then start
// at the left and white fills the rest, as in the window.
class DopplergramSeries {
 public:
  static constexpr int kMaximumWidth = 16000;
  static constexpr int kMinimumWidth = 794;

  // Where a finished picture goes: number 1, 2, ... within a series, or 0
  // when it is the only picture of the recording. The message on failure.
  using PictureSink =
      std::function<std::optional<std::string>(const IndexedBitmap& picture, int number)>;

  DopplergramSeries(const LocaleTexts& locale, std::string title,
                    int maximum_width = kMaximumWidth);

  // After the view drew the column at x of its picture, changing it from
  // left to x (an hour's label reaches left of the column): copies those
  // columns. Hands the picture before on to sink first when it is full.
  [[nodiscard]] std::optional<std::string> ColumnDrawn(const IndexedBitmap& view, int left, int x,
                                                       const ColumnStamp& stamp,
                                                       const PictureSink& sink);
  // After the last column: the last picture, or the only one (also when the
  // recording gave no column).
  [[nodiscard]] std::optional<std::string> Finish(const PictureSink& sink);

  std::int64_t Columns() const { return columns_; }
  // Pictures handed on so far.
  int Pictures() const { return pictures_; }

 private:
  // Annotates the columns held and hands them on as picture number.
  std::optional<std::string> HandOn(const PictureSink& sink, int number);

  const LocaleTexts& locale_;
  std::string title_;
  int maximum_width_;
  IndexedBitmap picture_;
  int held_ = 0;  // columns of picture_ in use
  std::int64_t columns_ = 0;
  int pictures_ = 0;
  ColumnStamp first_{};
  ColumnStamp last_{};
};
