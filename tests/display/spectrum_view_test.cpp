/*
 * Draws spectra set by hand into a 205 by 166 picture and checks the result pixel by pixel,
 * together with the texts sent to a recording window. A level plus the gain becomes a row, 27.5
 * rows to the unit, while the peak is taken from the levels without the gain. Each draw erases the
 * trace kept from the previous one, so several tests draw twice and look at what the first trace
 * left behind. Pointer and click tests run the same scales backwards, and the save tests follow
 * the annotation into the file and out of the picture again.
 */
#include "display/spectrum_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/display/display_fakes.h"

namespace {

constexpr Rgb kGridGrey = 0xE0E0E0;
// Multiples of 27.5 rows with the fraction dropped: 27.5 gives 27, 82.5 gives 82 and 137.5 gives
// 137. One step is one unit of level, shown as 10 dB.
constexpr int kGridRows[] = {27, 55, 82, 110, 137, 165};

class SpectrumViewTest : public ViewTest {
 protected:
  // The highest black pixel of a column: where the trace peaks there.
  int TopBlackRow(int x) const {
    // Only black counts, so the grey grid never passes for the trace. A column without any black
    // gives -1, which no expected row can equal.
    for (int y = 0; y < view_.Picture().Height(); ++y)
      if (view_.Picture().GetPixel(x, y) == kBlack) return y;
    return -1;
  }
  bool IsGridRow(int y) const {
    for (int row : kGridRows)
      if (row == y) return true;
    return false;
  }
  std::string Text(DisplayControl control) const { return window_.Text(control); }

  SpectrumView view_{rx_, window_};
};

struct RowCase {
  Extended level;
  Extended gain;
  int row;
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << "P " << double(c.level) << ", gain " << double(c.gain) << " -> row " << c.row;
}

class SpectrumRowTest : public SpectrumViewTest, public testing::WithParamInterface<RowCase> {};

// The row is 164 minus the rounded product of 27.5 and level plus gain, held within 0 to 164.
// Level 1 with gain 1 gives 55 and so row 109, the same as level 2 without gain.
TEST_P(SpectrumRowTest, LevelPlusGainSetsTheRowOfTheTracePoint) {
  const RowCase& c = GetParam();
  constexpr int kBin = 50;
  Settings().Gain = c.gain;
  SetLevel(kBin, c.level);
  view_.DrawSpectrum();
  EXPECT_EQ(view_.PrevTrace()[kBin].x, kBin);
  EXPECT_EQ(view_.PrevTrace()[kBin].y, c.row);
  EXPECT_EQ(TopBlackRow(kBin), c.row);
  // The neighbouring bin stays on the floor, so the raised level has moved its own point alone.
  EXPECT_EQ(view_.PrevTrace()[kBin + 1].y, 164);
}

// The rows meet both limits: 5.9637 comes to just over 164 and lands on row 0, as 40 does, while
// negative sums and a NaN end on the floor at row 164.
INSTANTIATE_TEST_SUITE_P(
    Levels, SpectrumRowTest,
    testing::Values(RowCase{1, 0, 136},  // v = 27.5 rounds up to the even 28
                    RowCase{2, 0, 109},  // v = 55
                    RowCase{3, 0, 82},   // v = 82.5 rounds down to the even 82
                    RowCase{0, 0, 164}, RowCase{-0.5L, 0, 164}, RowCase{-999, 0, 164},
                    RowCase{-3, 3, 164}, RowCase{5.9637L, 0, 0}, RowCase{40, 0, 0},
                    RowCase{1, 1, 109},  // gain lifts the trace by whole units
                    RowCase{5, -2, 82},
                    RowCase{std::numeric_limits<Extended>::quiet_NaN(), 0, 164}));

TEST_F(SpectrumViewTest, SilentInputLiesOnTheFloorAndPeaksAtTheLeftEdge) {
  view_.DrawSpectrum();
  for (int i = 0; i < kDisplayBins; ++i) {
    EXPECT_EQ(view_.PrevTrace()[i].x, i);
    EXPECT_EQ(view_.PrevTrace()[i].y, 164);
  }
  // The polyline leaves its last point unpainted.
  for (int x = 0; x < 204; ++x) EXPECT_EQ(view_.Picture().GetPixel(x, 164), kBlack) << x;
  EXPECT_EQ(view_.Picture().GetPixel(204, 164), kWhite);
  EXPECT_EQ(Text(DisplayControl::PeakLevel), "-9990.00 dB");
  // Bin 102 is the centre and a bin is 4000 / 256 = 15.625 Hz wide, so bin 0 lies 1593.75 Hz below
  // 1600. With all levels equal, the leftmost bin wins.
  EXPECT_EQ(view_.PeakFreq(), 1600.0L - 102.0L * 4000 / 256);
  EXPECT_EQ(Text(DisplayControl::PeakFrequency), "6.25 Hz");
  EXPECT_EQ(window_.spectrum_changes, 1);
}

struct PeakCase {
  const char* name;
  std::vector<std::pair<int, Extended>> levels;
  Extended gain;
  std::string level_text;
  Extended peak_freq;
  std::string freq_text;
};

// Levels count in tens of dB: 2.5 reads 25.00 dB, even with a gain of 3. Of the equal maxima at
// bins 30 and 150 the left one is reported, 72 bins below the centre, at 1600 - 1125 = 475 Hz.
TEST_F(SpectrumViewTest, PeakIsTheLeftmostStrongestBinWithoutGain) {
  const PeakCase cases[] = {
      {"equal maxima",
       {{30, 2.5L}, {150, 2.5L}, {100, 1}},
       0,
       "25.00 dB",
       1600 - 72 * 4000.0L / 256,
       "475.00 Hz"},
      {"gain ignored", {{150, 2.5L}, {30, 2.4L}}, 3, "25.00 dB", 2350, "2350.00 Hz"},
      {"right edge", {{204, 0.123L}}, -2, "1.23 dB", 1600 + 102 * 4000.0L / 256, "3193.75 Hz"},
      {"centre", {{102, -3}}, 0, "-30.00 dB", 1600, "1600.00 Hz"},
  };
  for (const PeakCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One view serves all the cases, so a stronger bin left over from the case before would win
    // the next one.
    SetAllLevels(-999);
    for (const auto& [index, level] : c.levels) SetLevel(index, level);
    Settings().Gain = c.gain;
    view_.DrawSpectrum();
    EXPECT_EQ(Text(DisplayControl::PeakLevel), c.level_text);
    EXPECT_EQ(view_.PeakFreq(), c.peak_freq);
    EXPECT_EQ(Text(DisplayControl::PeakFrequency), c.freq_text);
  }
}

// A window without labels (a render) gets no texts, and everything else the
// same: the peak the log records and the trace.
TEST_F(SpectrumViewTest, WindowWithoutLabelsGetsTheSamePeakAndTraceButNoTexts) {
  SetAllLevels(-999);
  SetLevel(150, 2.5L);
  SetLevel(30, 1.25L);
  view_.DrawSpectrum();
  const IndexedBitmap shown = view_.Picture();
  const Extended freq = view_.PeakFreq();
  const Extended level = view_.PeakLevel();

  RecordingWindow unlabelled;
  unlabelled.shows_texts = false;
  // Both views read the same receiver, so the window is the only difference between them.
  SpectrumView view(rx_, unlabelled);
  view.DrawSpectrum();
  EXPECT_TRUE(unlabelled.texts.empty());
  EXPECT_EQ(view.PeakFreq(), freq);
  EXPECT_EQ(view.PeakLevel(), level);
  EXPECT_EQ(view.PeakIndex(), 150);
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x)
      ASSERT_EQ(view.Picture().GetPixel(x, y), shown.GetPixel(x, y)) << x << ", " << y;
}

TEST_F(SpectrumViewTest, GridAndCentreColumnAreDrawnWithTheTrace) {
  SetAllLevels(1);  // row 136, clear of every grid row
  view_.DrawSpectrum();
  const IndexedBitmap& picture = view_.Picture();
  for (int row : kGridRows) {
    for (int x = 0; x < 204; ++x) ASSERT_EQ(picture.GetPixel(x, row), kGridGrey) << x << "," << row;
    EXPECT_EQ(picture.GetPixel(204, row), kWhite) << row;  // the line's end point
  }
  for (int x = 0; x < 204; ++x) ASSERT_EQ(picture.GetPixel(x, 136), kBlack) << x;
  // The vertical line also leaves out its end point, row 164. The trace crosses it in black at row
  // 136, so the trace has to be painted after the grid.
  for (int y = 0; y < 164; ++y)
    EXPECT_EQ(picture.GetPixel(102, y), y == 136 ? kBlack : kGridGrey) << y;
  EXPECT_EQ(picture.GetPixel(102, 164), kWhite);
  for (int y = 0; y < picture.Height(); ++y) {
    if (IsGridRow(y) || y == 136) continue;
    for (int x = 0; x < picture.Width(); ++x)
      if (x != 102) {
        ASSERT_EQ(picture.GetPixel(x, y), kWhite) << x << "," << y;
      }
  }
}

TEST_F(SpectrumViewTest, TraceLiesOnTheGridAndTheGridReturnsWhenItMoves) {
  SetAllLevels(3);  // row 82, a grid row
  view_.DrawSpectrum();
  for (int x = 0; x < 204; ++x) ASSERT_EQ(view_.Picture().GetPixel(x, 82), kBlack) << x;

  SetAllLevels(1);
  view_.DrawSpectrum();
  for (int x = 0; x < 204; ++x) {
    ASSERT_EQ(view_.Picture().GetPixel(x, 82), kGridGrey) << x;
    ASSERT_EQ(view_.Picture().GetPixel(x, 136), kBlack) << x;
  }

  // Level 2 puts the trace on row 109, next to the grid row 110 but not on it. Row 136 must go
  // back to white except at column 102, where the vertical grid line had been covered.
  SetAllLevels(2);
  view_.DrawSpectrum();
  for (int x = 0; x < 204; ++x) {
    const Rgb expected = x == 102 ? kGridGrey : kWhite;
    ASSERT_EQ(view_.Picture().GetPixel(x, 136), expected) << x;
    ASSERT_EQ(view_.Picture().GetPixel(x, 109), kBlack) << x;
  }
}

TEST_F(SpectrumViewTest, FreezeKeepsPictureAndTraceButFollowsThePeak) {
  SetAllLevels(1);
  view_.DrawSpectrum();
  // A copy, because the view goes on drawing into its own picture.
  const IndexedBitmap before = view_.Picture();
  const auto trace_before = view_.PrevTrace();

  window_.freeze = true;
  SetAllLevels(-999);
  SetLevel(150, 2);
  view_.DrawSpectrum();
  // The pixels are compared as one byte each, 205 to a row and 166 rows.
  EXPECT_EQ(
      std::vector<std::uint8_t>(before.Pixels(), before.Pixels() + 205 * 166),
      std::vector<std::uint8_t>(view_.Picture().Pixels(), view_.Picture().Pixels() + 205 * 166));
  for (int i = 0; i < kDisplayBins; ++i) ASSERT_EQ(view_.PrevTrace()[i].y, trace_before[i].y);
  EXPECT_EQ(Text(DisplayControl::PeakLevel), "20.00 dB");
  EXPECT_EQ(view_.PeakFreq(), 2350);
  EXPECT_EQ(Text(DisplayControl::PeakFrequency), "2350.00 Hz");

  // Unfrozen, the trace from before the freeze is the one erased.
  window_.freeze = false;
  // Row 136 turns white only if the view still remembers the trace that is really in the picture.
  // Had the frozen call replaced it with the new one, the old line would stay behind.
  view_.DrawSpectrum();
  EXPECT_EQ(view_.Picture().GetPixel(40, 136), kWhite);
  EXPECT_EQ(view_.Picture().GetPixel(40, 164), kBlack);
  EXPECT_EQ(TopBlackRow(150), 109);
}

TEST_F(SpectrumViewTest, PointerReadsLevelAndFrequencyUnderIt) {
  struct Case {
    int x, y;
    Extended gain;
    const char* level;
    const char* frequency;
  } const cases[] = {
      {102, 164, 0, "0.00 dB", "1600.00 Hz"},   {102, 0, 0, "59.64 dB", "1600.00 Hz"},
      {102, 165, 0, "-0.36 dB", "1600.00 Hz"},  {0, 82, 0, "29.82 dB", "6.25 Hz"},
      {204, 164, 2, "-20.00 dB", "3193.75 Hz"}, {103, 164, -1, "10.00 dB", "1615.63 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Settings().Gain = c.gain;
    // Switched off before each call, so that every readout has to enable the labels itself.
    window_.readouts_enabled = false;
    view_.ShowCursorReadout(c.x, c.y);
    EXPECT_TRUE(window_.readouts_enabled);
    EXPECT_EQ(Text(DisplayControl::CursorLevel), c.level);
    EXPECT_EQ(Text(DisplayControl::CursorFrequency), c.frequency);
  }
}

TEST_F(SpectrumViewTest, TextsUseTheUsersDecimalSeparator) {
  rx_.SetDecimalSeparator(",");
  view_.ShowCursorReadout(103, 0);
  EXPECT_EQ(Text(DisplayControl::CursorLevel), "59,64 dB");
  EXPECT_EQ(Text(DisplayControl::CursorFrequency), "1615,63 Hz");
  view_.DrawSpectrum();
  EXPECT_EQ(Text(DisplayControl::PeakFrequency), "6,25 Hz");
}

TEST_F(SpectrumViewTest, ClickMovesTheFrequencyUnderThePointerToTheCentre) {
  struct Case {
    int x;
    Extended centre;
    const char* edit_text;
  } const cases[] = {{102, 1600, "1600.00"},
                     {110, 1725, "1725.00"},
                     {0, 6.25L, "6.25"},
                     {204, 3193.75L, "3193.75"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Tuning moves the centre, and the next click is measured from it, so each case starts again
    // from 1600. Column 110 is 8 bins to the right: 1600 + 8 * 15.625 = 1725.
    Settings().CentreFreq = 1600;
    const int writes = setters_.writes[SetterControl::CentreFrequency];
    view_.TuneAt(c.x, 40);
    EXPECT_EQ(rx_.CentreFreq(), c.centre);
    EXPECT_EQ(setters_.writes[SetterControl::CentreFrequency], writes + 1);
    EXPECT_EQ(setters_.texts[SetterControl::CentreFrequency], c.edit_text);
  }
}

class SpectrumSaveTest : public SpectrumViewTest {
 protected:
  void SetUp() override {
    SpectrumViewTest::SetUp();
    dir_ = UniqueTestFolder("spectrum_view");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    SpectrumViewTest::TearDown();
  }
  // Black pixels inside the strip that Save Spectrum erases.
  static int InkInStrip(const IndexedBitmap& picture, int left, int right) {
    int ink = 0;
    for (int y = 3; y < 17; ++y)
      for (int x = left; x < right; ++x) ink += picture.GetPixel(x, y) == kBlack;
    return ink;
  }
  // The erased strip is 200 columns by 14 rows; its right and lower limits are exclusive.
  static bool InStrip(int x, int y) { return x >= 3 && x < 203 && y >= 3 && y < 17; }

  std::filesystem::path dir_;
};

// The width text starts at column 3 and the height text at 106. A longer text would run into its
// neighbour or leave ink outside the strip, where erasing does not reach.
TEST_F(SpectrumSaveTest, AnnotationTextsFitTheErasedStripAtEveryScanWidth) {
  for (int mode = 0; mode < kScanModes; ++mode) {
    rx_.SetScanWidth(std::uint8_t(mode));
    const std::string width = "Width " + FormatGeneral(rx_.OutputRate() * 0.8L) + " Hz  ";
    SCOPED_TRACE(width);
    EXPECT_LE(3 + font_.TextWidth(width), 106);  // clear of "Height 60dB"
  }
  EXPECT_LE(106 + font_.TextWidth("Height 60dB"), 203);
  EXPECT_LE(3 + font_.TextHeight(), 17);
}

TEST_F(SpectrumSaveTest, FileHoldsTheAnnotatedPictureAndThePictureLosesTheAnnotation) {
  view_.DrawSpectrum();  // grid and a floor trace
  const IndexedBitmap before = view_.Picture();
  const std::string path = (dir_ / "spectrum.bmp").string();

  ASSERT_EQ(view_.Save(path), std::nullopt);

  std::ifstream raw(path, std::ios::binary);
  std::vector<unsigned char> header(54);
  raw.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()));
  // A BMP file header takes 14 bytes and the info header 40. The bit count stands at offset 28,
  // low byte first.
  EXPECT_EQ(header[28] | header[29] << 8, 4);  // bits per pixel

  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(path), "BMP"));
  ASSERT_EQ(image.width(), 205);
  ASSERT_EQ(image.height(), 166);
  ASSERT_EQ(image.colorCount(), 16);
  // Entry 14 is 16 * 14 = 224, exactly the grid's 0xE0, so the grid can be compared for equality
  // below. The last entry departs from the steps of 16 to give full white instead of 240.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(image.color(i), qRgb(16 * i, 16 * i, 16 * i)) << i;
  EXPECT_EQ(image.color(15), qRgb(255, 255, 255));

  int left_ink = 0, right_ink = 0;
  for (int y = 0; y < 166; ++y) {
    for (int x = 0; x < 205; ++x) {
      // The mask drops the alpha byte, which the picture's colours do not carry.
      const Rgb in_file = image.pixel(x, y) & 0xFFFFFF;
      if (!InStrip(x, y)) {
        ASSERT_EQ(in_file, before.GetPixel(x, y)) << x << "," << y;
      } else if (in_file == kBlack) {
        (x < 106 ? left_ink : right_ink) += 1;
      }
    }
  }
  EXPECT_GT(left_ink, 20) << "Width text missing from the file";
  EXPECT_GT(right_ink, 20) << "Height text missing from the file";

  // The strip is left plain white, not as it was before: the vertical grid line at column 102 is
  // missing from rows 3 to 16 after a save.
  for (int y = 0; y < 166; ++y)
    for (int x = 0; x < 205; ++x)
      ASSERT_EQ(view_.Picture().GetPixel(x, y), InStrip(x, y) ? kWhite : before.GetPixel(x, y))
          << x << "," << y;
  EXPECT_GE(window_.spectrum_changes, 2);
}

TEST_F(SpectrumSaveTest, FailedWriteReportsAndKeepsTheAnnotation) {
  // The folder "missing" is not created, so the file cannot be opened for writing.
  const std::string path = (dir_ / "missing" / "spectrum.bmp").string();
  const std::optional<std::string> failure = view_.Save(path);
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_GT(InkInStrip(view_.Picture(), 3, 106), 20);
  EXPECT_GT(InkInStrip(view_.Picture(), 106, 203), 20);

  // A later successful save erases the strip.
  ASSERT_EQ(view_.Save((dir_ / "spectrum.bmp").string()), std::nullopt);
  EXPECT_EQ(InkInStrip(view_.Picture(), 0, 205), 0);
}

}  // namespace
