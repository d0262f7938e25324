// The render's time line and settings as its outputs state them: the CSV's
// time, utc_time, centre_hz and scan_width_hz columns and the dopplergram's
// annotation, for settings and time zones worked through by hand.

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "picture/indexed_bitmap.h"
#include "picture/qt_picture_font.h"
#include "tests/app/peak_csv.h"
#include "tests/app/render_fixture.h"

namespace {

// Berlin's rules, written out so that no zone database is needed: one hour
// ahead of UTC in winter, two from the last Sunday of March to the last
// Sunday of October.
constexpr const char* kBerlin = "TZ=CET-1CEST,M3.5.0,M10.5.0/3";

struct ColumnsCase {
  const char* name;
  std::vector<std::string> options;
  const char* locale;  // LC_ALL
  std::size_t rows;
  const char* first_time;
  const char* first_utc;
  const char* last_time;
  const char* last_utc;
  const char* centre;
  const char* width;
  // The dopplergram's annotation: the span of its columns, the settings.
  const char* annotation;
};

void PrintTo(const ColumnsCase& c, std::ostream* out) {
  *out << c.name;
}

// Qt's C locale writes the short date as "d MMM yyyy", its German one as
// "dd.MM.yy"; both the long time as "HH:mm:ss".
//
// The recording is 21 s of silence, 168000 samples: 656 ticks of 32 ms.
const ColumnsCase kColumnsCases[] = {
    // Mode 9: 12.5 Hz out, a column every 320 ticks (10.24 s); two columns,
    // either side of midnight in UTC.
    {"LocalTimeInWinter",
     {"--mode", "9", "--centre", "1234.5678", "--start", "2026-12-17T00:59:45"},
     "C",
     2,
     "2026-12-17T00:59:55.240",
     "2026-12-16T23:59:55.240",
     "2026-12-17T01:00:05.480",
     "2026-12-17T00:00:05.480",
     "1234.5678",
     "10",
     "17 Dec 2026 00:59:55 to 01:00:05  Centre 1234.57 Hz  Width 10 Hz  silence.wav"},
    // Mode 11: 3.125 Hz out; a centre below 0.4 x 3.125 Hz is raised to it.
    // A column every tick. The annotation in the German locale; the CSV keeps
    // its points.
    {"LocalTimeInSummer",
     {"--mode", "11", "--centre", "0.5", "--interval", "1", "--start", "2026-07-01T12:00:00"},
     "de_DE.UTF-8",
     656,
     "2026-07-01T12:00:00.032",
     "2026-07-01T10:00:00.032",
     "2026-07-01T12:00:20.992",
     "2026-07-01T10:00:20.992",
     "1.2500",
     "2.5",
     "01.07.26 12:00:00 to 12:00:20  Centre 1,25 Hz  Width 2,5 Hz  silence.wav"},
    // Mode 5: 125 Hz out, a column every 32 ticks (1.024 s): 20 columns. With
    // --utc the start, both time columns and the annotation are UTC.
    {"Utc",
     {"--mode", "5", "--centre", "2222.22", "--utc", "--start", "2026-12-31T23:59:59"},
     "C",
     20,
     "2027-01-01T00:00:00.024",
     "2027-01-01T00:00:00.024",
     "2027-01-01T00:00:19.480",
     "2027-01-01T00:00:19.480",
     "2222.2200",
     "100",
     "1 Jan 2027 00:00:00 to 00:00:19  Centre 2222.22 Hz  Width 100 Hz  silence.wav"},
};

class ColumnsTest : public RenderFixture, public testing::WithParamInterface<ColumnsCase> {};

TEST_P(ColumnsTest, StateTheTimeLineAndTheSettings) {
  const ColumnsCase& c = GetParam();
  const std::string input = Recording("silence.wav", std::vector<short>(21 * 8000));
  const ProgramRun run =
      Render(input, "night", c.options, {kBerlin, std::string("LC_ALL=") + c.locale});
  ASSERT_EQ(run.status, 0) << run.errors;

  const PeakCsv csv(Output("night-peaks.csv"));
  ASSERT_EQ(csv.Rows(), c.rows);
  EXPECT_EQ(csv.Cell(0, "time"), c.first_time);
  EXPECT_EQ(csv.Cell(0, "utc_time"), c.first_utc);
  EXPECT_EQ(csv.Cell(c.rows - 1, "time"), c.last_time);
  EXPECT_EQ(csv.Cell(c.rows - 1, "utc_time"), c.last_utc);
  for (std::size_t row = 0; row < csv.Rows(); ++row) {
    ASSERT_EQ(csv.Cell(row, "centre_hz"), c.centre) << "row " << row;
    ASSERT_EQ(csv.Cell(row, "scan_width_hz"), c.width) << "row " << row;
  }

  // The annotation strip, against the line drawn in the picture font.
  QtPictureFont font;
  SetPictureFont(&font);
  IndexedBitmap expected = IndexedBitmap::DopplergramPicture();
  expected.SetBrushColor(kWhite);
  expected.FillRect(0, 0, expected.Width(), expected.Height());
  expected.TextOut(3, 220, c.annotation);
  SetPictureFont(nullptr);
  const QImage dopplergram(QString::fromStdString(Output("night-dopplergram.bmp")));
  ASSERT_EQ(dopplergram.size(), QSize(794, 237));
  for (int y = 220; y < 236; ++y) {
    for (int x = 0; x < 793; ++x) {
      ASSERT_EQ(qGray(dopplergram.pixel(x, y)), int(expected.GetPixel(x, y) & 0xFF))
          << "the annotation is not '" << c.annotation << "' at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Renders, ColumnsTest, testing::ValuesIn(kColumnsCases),
                         [](const testing::TestParamInfo<ColumnsCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
