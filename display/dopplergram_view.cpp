/*
 * Paints a receiver's spectra into a picture one column at a time, scrolling once it is full, and
 * saves it under a line of text. DrawDopplerColumn is the main path: it draws a pending gap
 * column, turns levels into greys, marks the time strip, then records the column and tells the
 * window. The picture, columns_ and, when kept, levels_ describe the same columns, so drawing or
 * clearing must change them together; SetContrast relies on that to draw old columns again. The
 * cursor read-outs and click tuning go the other way, from a row back to a frequency.
 */
#include "display/dopplergram_view.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "dsp/nearest_int.h"
#include "dsp/number_text.h"
#include "picture/picture_file.h"

namespace {

// Rows 0 to 204 hold the spectrum, 205 the separator, 206 to 219 the time strip, and the
// annotation starts at 220. DopplergramSeries copies rows 0 to 219 by constants of its own, which
// must change along with these.
constexpr int kSeparatorRow = 205;
constexpr int kTimeStripTop = 206;
constexpr int kAnnotationTop = 220;
constexpr int kAnnotationRight = 793;
constexpr int kAnnotationBottom = 236;
constexpr int kLastSpectrumRow = kDisplayBins - 1;

// 255 / 42.7, about 5.97 log-power units (60 dB), spans white to black.
constexpr Extended kGreyScale = 42.7L;

constexpr std::int64_t kMillisecondsPerMinute = 60'000;
constexpr std::int64_t kMillisecondsPerTenMinutes = 600'000;
constexpr std::int64_t kMillisecondsPerHour = 3'600'000;

// Columns this far apart or more are too sparse for the shorter marks.
constexpr std::uint32_t kMinuteMarkIntervalLimit = 320;
constexpr std::uint32_t kTenMinuteMarkIntervalLimit = 2560;

// The fixed code's grey of a level in bels at this gain, from the level's
// double estimate: drawn again, a column differs from the one drawn from the
// extended level only where a level lies within 10^-9 of a grey's edge.
std::uint8_t FixedCodeGrey(double level, double gain) {
  // A level plus gain of 3 gives 128.1, rounded to 128, so grey 127. The test below is negated so
  // that a level that is not a number paints white too.
  const double v = (level + gain) * static_cast<double>(kGreyScale);
  if (!(v > 0)) return 255;
  if (v >= 255) return 0;
  return std::uint8_t(255 - NearestInt(v));
}

}  // namespace

DopplergramView::DopplergramView(Receiver& receiver, DisplayWindow& window, const Clock& clock,
                                 const LocaleTexts& locale)
    : receiver_(receiver),
      window_(window),
      clock_(clock),
      locale_(locale),
      picture_(IndexedBitmap::DopplergramPicture()) {}

void DopplergramView::StartupClear() {
  picture_.FillRect(0, 0, picture_.Width(), picture_.Height());
  picture_.MoveTo(0, kSeparatorRow);
  picture_.LineTo(picture_.Width() - 1, kSeparatorRow);
  window_.PicturesChanged(false, true);
}

// Leaves the contrast, a pending gap and the last column's time as they are, so the next column's
// marks still count from the last column before the clearing.
void DopplergramView::Clear() {
  picture_.SetBrushColor(kWhite);
  StartupClear();
  column_x_ = 0;
  columns_.Clear();
  if (levels_) levels_->Clear();
}

// Must run before column_x_ is read for drawing: once the view has filled, column_x_ stands at 792
// before each new column, and the scroll puts it back to 791, the last column that takes a
// spectrum.
bool DopplergramView::ScrollIfFull() {
  if (column_x_ != kViewWidth) return false;
  picture_.ScrollLeft(kViewWidth);
  column_x_ = kViewWidth - 1;
  return true;
}

void DopplergramView::DrawGapColumn() {
  const bool scrolled = ScrollIfFull();
  const int x = column_x_;
  std::array<std::uint8_t, kDisplayBins> greys;
  for (int row = 0; row < kDisplayBins; ++row) greys[row] = row / kGapDash % 2 == 0 ? 0 : 255;
  picture_.SetColumnGreys(x, 0, greys);
  picture_.SetPixel(x, kSeparatorRow, kBlack);
  for (int y = kTimeStripTop; y < kAnnotationTop; ++y) picture_.SetPixel(x, y, kWhite);
  // A placeholder keeps levels_ in step with columns_; without it SetContrast would pair later
  // levels with the wrong columns.
  if (levels_) levels_->PushNone();
  columns_.Push({clock_.Now(), ColumnSettingsOf(receiver_, contrast_), true});
  // The last column's time stays: the minutes and hours turned in the gap
  // are marked on the column after it.
  column_x_ = static_cast<std::uint16_t>(x + 1);
  window_.DopplergramColumnDrawn(x, x, scrolled);
}

void DopplergramView::DrawDopplerColumn() {
  last_followed_gap_ = gap_pending_;
  if (gap_pending_) {
    // However often MarkGap was called since the last column, one gap column is drawn. It takes a
    // place of its own, so the room for the spectrum's column is checked again below.
    gap_pending_ = false;
    DrawGapColumn();
  }
  const Receiver& r = receiver_;
  const bool scrolled = ScrollIfFull();
  const int x = column_x_;
  int changed_left = x;

  const SpectrumLevels& levels = r.Levels();
  const Extended gain = r.Gain();
  std::array<std::uint8_t, kDisplayBins> greys;
  if (levels_) levels_->Push(levels);
  for (int i = 0; i < kDisplayBins; ++i) {
    if (contrast_) {
      greys[kLastSpectrumRow - i] = ContrastGrey(levels.Quick(i), *contrast_);
      continue;
    }
    // A level that is not a number paints white.
    const int level =
        RoundedScaledLevel(levels, i, static_cast<double>(gain), static_cast<double>(kGreyScale),
                           255, [&](Extended p) { return (p + gain) * kGreyScale; });
    // Display bin 0 goes to the bottom row, 204, so frequency rises up the picture.
    greys[kLastSpectrumRow - i] = static_cast<std::uint8_t>(255 - level);
  }
  picture_.SetColumnGreys(x, 0, greys);

  picture_.SetPixel(x, kSeparatorRow, kBlack);
  // The strip is whitened before the marks are drawn, as doing it afterwards would wipe them out.
  for (int y = kTimeStripTop; y < kAnnotationTop; ++y) picture_.SetPixel(x, y, kWhite);

  const LocalTime now = clock_.Now();
  // Whole milliseconds, not fractions of a day times 1440: the fraction of
  // an exact minute can fall a hair short of it and lose its mark.
  const std::int64_t now_ms = now.MillisecondOfDay();
  const std::int64_t last_ms = MillisecondOfDay(last_column_time_);
  // Compares for a difference, not for an increase, so that midnight counts: from 23:59 to 00:00
  // the minute goes from 1439 to 0 and the hour from 23 to 0.
  const auto turned = [&](std::int64_t period) { return now_ms / period != last_ms / period; };

  // The marks share the pen, so each line goes on from where the shorter one
  // ended and only the longest shows.
  picture_.SetPenColor(kBlack);
  picture_.MoveTo(x, kTimeStripTop);
  if (turned(kMillisecondsPerMinute) && r.Interval() < kMinuteMarkIntervalLimit)
    picture_.LineTo(x, 210);
  if (turned(kMillisecondsPerTenMinutes) && r.Interval() < kTenMinuteMarkIntervalLimit)
    picture_.LineTo(x, 215);
  if (turned(kMillisecondsPerHour)) {
    picture_.LineTo(x, kAnnotationTop);
    const char label[3] = {char('0' + now.hour / 10), char('0' + now.hour % 10), '\0'};
    picture_.SetBrushColor(kWhite);
    // The label ends just left of the hour's line. Near the picture's left edge this goes below 0,
    // so code that takes it as a column must clamp it.
    changed_left = x - picture_.TextWidth(label) - 1;
    picture_.TextOut(changed_left, kTimeStripTop, label);
  }

  last_column_time_ = TimeOfDay(now);
  column_x_ = static_cast<std::uint16_t>(x + 1);
  // The column is recorded and column_x_ moved on before the window is told, so a handler that
  // asks the view finds the new column there.
  columns_.Push({now, ColumnSettingsOf(r, contrast_)});
  window_.DopplergramColumnDrawn(changed_left, x, scrolled);
  window_.DopplerColumnDrawn(now);
}

void DopplergramView::KeepLevels() {
  if (!levels_) levels_ = std::make_unique<ColumnLevels>();
}

void DopplergramView::SetContrast(std::optional<GreyContrast> contrast) {
  contrast_ = contrast;
  // Without kept levels the columns shown cannot be worked out again, and only those to come take
  // the new contrast.
  if (!levels_) return;
  // The newest columns are the ones with levels, should some be without.
  const int first = columns_.Size() - levels_->Size();
  std::array<std::uint8_t, kDisplayBins> greys;
  for (int k = 0; k < levels_->Size(); ++k) {
    if (columns_.At(first + k).gap) continue;
    const ColumnLevels::Column& column = levels_->At(k);
    // The gain the column was drawn with, not the receiver's present one, or going back to the
    // fixed code would change its greys.
    const double gain = static_cast<double>(columns_.At(first + k).settings.gain);
    for (int row = 0; row < kDisplayBins; ++row) {
      greys[row] =
          contrast ? ContrastGrey(column[row], *contrast) : FixedCodeGrey(column[row], gain);
    }
    picture_.SetColumnGreys(first + k, 0, greys);
  }
  columns_.SetContrast(contrast);
  window_.PicturesChanged(false, true);
}

void DopplergramView::ShowCursorReadout(int x, int y) {
  if (y >= kSeparatorRow) {
    window_.SetReadoutsEnabled(false);
    return;
  }
  const Receiver& r = receiver_;
  window_.SetReadoutsEnabled(true);
  // Row kCentreIndex reads as the centre frequency, and each row above it adds one bin, a 256th of
  // the output rate. TuneAt uses the same sum, so a click tunes to the frequency shown.
  const Extended frequency = Extended(kCentreIndex - y) / 256 * r.OutputRate() + r.CentreFreq();
  window_.DisplayText(DisplayControl::CursorFrequency,
                      FormatFixed(frequency, 2, r.DecimalSeparator()) + " Hz");
  const int red = static_cast<int>(picture_.GetPixel(x, y) >> 16 & 0xFF);
  // Undoes the grey code to within a grey step. In the fixed code, grey 127 gives 128 * 60 / 256 =
  // 30 dB, less the gain in dB.
  const Extended level = contrast_ ? Extended(ContrastLevelDb(red, *contrast_))
                                   : Extended((255 - red) * 60) / 256.0L - r.Gain() * 10;
  window_.DisplayText(DisplayControl::CursorLevel,
                      FormatFixed(level, 2, r.DecimalSeparator()) + " dB");
}

void DopplergramView::TuneAt(int /*x*/, int y) {
  if (y >= kSeparatorRow) return;
  Receiver& r = receiver_;
  r.SetCentreFreq(r.CentreFreq() + Extended(kCentreIndex - y) * r.OutputRate() / 256);
}

std::string DopplergramView::Annotation(std::string_view title) const {
  return locale_.DateTimeText(clock_.Now()) + "  Centre " + window_.CentreFrequencyText() + " Hz" +
         "  Width " + FormatGeneral(receiver_.OutputRate() * 0.8L, receiver_.DecimalSeparator()) +
         " Hz  " + std::string(title);
}

std::optional<std::string> DopplergramView::Save(const std::string& path, std::string_view title) {
  return Save(path, title, [](const IndexedBitmap& picture, const std::string& name) {
    return WritePictureFile(picture, name);
  });
}

std::optional<std::string> DopplergramView::Save(const std::string& path, std::string_view title,
                                                 const PictureWriter& write) {
  return SaveAnnotated(path, Annotation(title), write);
}

std::optional<std::string> DopplergramView::SaveAnnotated(const std::string& path,
                                                          std::string_view annotation,
                                                          const PictureWriter& write) {
  // Changes the view's own picture, not a copy, and tells the window before writing, so the text
  // shows whatever the write returns.
  Annotate(picture_, annotation);
  window_.PicturesChanged(false, true);
  return write(picture_, path);
}

void DopplergramView::Annotate(IndexedBitmap& picture, std::string_view annotation) {
  // Fills with the brush the picture holds, so a caller's own picture needs its brush set
  // beforehand.
  picture.FillRect(0, kAnnotationTop, kAnnotationRight, kAnnotationBottom);
  picture.TextOut(3, kAnnotationTop, annotation);
}

bool DopplergramView::AcceptsTitleKey(std::string_view current_text, char32_t key) {
  // Measures the text before the key is added. Codes below 32, such as backspace, pass at any
  // width so that a title that is too long can still be shortened.
  if (picture_.TextWidth(current_text) > kTitleWidthLimit && key >= 32) {
    window_.Beep();
    return false;
  }
  return true;
}
