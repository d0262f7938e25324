#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/clock.h"
#include "display/column_levels.h"
#include "display/column_times.h"
#include "display/display_window.h"
#include "display/locale_texts.h"
#include "dsp/receiver.h"
#include "picture/indexed_bitmap.h"
#include "picture/picture_file.h"

// The scrolling time-versus-frequency picture of a receiver's
// spectra with its time strip, read-outs, click to tune, clearing, annotation
// and saving.
class DopplergramView {
 public:
  static constexpr int kViewWidth = 792;  // W: the columns that take spectra
  static constexpr int kViewHeight = 237;
  static constexpr int kTitleWidthLimit = 525;
  static_assert(ColumnTimes::kCapacity == kViewWidth);

  DopplergramView(Receiver& receiver, DisplayWindow& window, const Clock& clock,
                  const LocaleTexts& locale);

  // The picture: 794 x 237, 256 greys.
  IndexedBitmap& Picture() { return picture_; }
  const IndexedBitmap& Picture() const { return picture_; }

  // Start-up: the fill and separator line, without setting the brush.
  void StartupClear();
  // The "Clear" button: white brush, fill, separator; ColumnX := 0.
  void Clear();

  // One column at ColumnX from the receiver's last spectrum, scrolling first
  // when full; after MarkGap, a gap column before it.
  void DrawDopplerColumn();
  // The capture stopped and came back (a card lost, Setup): the next column
  // is preceded by a gap column. The log gets no row for it; the next row's
  // time shows how long the gap was.
  void MarkGap() { gap_pending_ = true; }
  // Whether the last column drawn was preceded by a gap column.
  bool LastColumnFollowsGap() const { return last_followed_gap_; }
  // A gap column at ColumnX, scrolling first when full: black and white
  // dashes of kGapDash pixels down the spectrum's rows, which stand out
  // from any spectrum's greys, an empty time strip, and the clock's time.
  void DrawGapColumn();
  static constexpr int kGapDash = 3;

  // Where the next column goes, 0 to kViewWidth; at kViewWidth the picture
  // scrolls first.
  std::uint16_t ColumnX() const { return column_x_; }
  // When and with what settings each column shown was drawn, column 0 the
  // leftmost: what the scales, the time strip and the plots say of them.
  const ColumnTimes& Columns() const { return columns_; }
  void SetColumnX(std::uint16_t x) { column_x_ = x; }
  // The time of day (a fraction of a day) of the last column: the marks of
  // the next one are for the minutes and hours turned since.
  Extended LastColumnTime() const { return last_column_time_; }
  void SetLastColumnTime(Extended time_of_day) { last_column_time_ = time_of_day; }

  // From now on each column's levels are kept with it (the window's view),
  // so that a change of contrast draws the columns shown again.
  void KeepLevels();
  const ColumnLevels* Levels() const { return levels_.get(); }
  // The greys' levels for the columns to come, or none for the fixed code;
  // with levels kept, also for the columns shown, which are drawn again.
  void SetContrast(std::optional<GreyContrast> contrast);
  const std::optional<GreyContrast>& Contrast() const { return contrast_; }

  void ShowCursorReadout(int x, int y);
  void TuneAt(int x, int y);

  // The one-line annotation of Save Dopplergram for the given title.
  std::string Annotation(std::string_view title) const;
  // Save Dopplergram after its dialog: annotates and writes the BMP to path
  // exactly as given. The annotation stays, also when the write fails.
  [[nodiscard]] std::optional<std::string> Save(const std::string& path, std::string_view title);
  // The same with the picture handed to write instead (the renderer, auto-save).
  [[nodiscard]] std::optional<std::string> Save(const std::string& path, std::string_view title,
                                                const PictureWriter& write);
  // Writes the picture with this annotation in place of the one Save makes.
  [[nodiscard]] std::optional<std::string> SaveAnnotated(const std::string& path,
                                                         std::string_view annotation,
                                                         const PictureWriter& write);

  // Writes this annotation into a picture of the view's layout (a stack of
  // auto-saved pictures).
  static void Annotate(IndexedBitmap& picture, std::string_view annotation);

  // Whether a key with this character code may reach the title
  // box whose text is current_text; a refused key beeps.
  bool AcceptsTitleKey(std::string_view current_text, char32_t key);

 private:
  // Makes room for a column at the right when the picture is full.
  bool ScrollIfFull();

  Receiver& receiver_;
  DisplayWindow& window_;
  const Clock& clock_;
  const LocaleTexts& locale_;
  IndexedBitmap picture_;
  std::uint16_t column_x_ = 0;
  Extended last_column_time_ = 0;
  ColumnTimes columns_;
  std::optional<GreyContrast> contrast_;
  std::unique_ptr<ColumnLevels> levels_;
  bool gap_pending_ = false;
  bool last_followed_gap_ = false;
};
