/*
 * Checks the monthly text file both ways: RmobText writes a MonthTable and station settings, and
 * ReadRmobText turns such a text back into a table or refuses it. The layout is a header, a line
 * for each day and 18 tag lines, all ended by CR LF, so line d is day d and the tags start at line
 * days + 1. Reading needs the whole of it, in this program's own form, for the month asked; LF
 * endings are accepted too.
 */
#include "analysis/rmob_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

StationSettings Lund() {
  StationSettings s;
  s.code = "ANNA";
  s.observer = "Anna Lind";
  s.country = "Sweden";
  s.city = "Lund";
  s.latitude = "55.7047";
  s.longitude = "13.191";
  s.frequency = "143.050 MHz";
  s.antenna = "3-el Yagi";
  s.azimuth = "220";
  s.elevation = "11";
  s.preamplifier = "none";
  s.receiver = "FT-817";
  s.computer = "Raspberry Pi 4";
  s.email = "anna@example.org";
  s.remarks = "GRAVES";
  return s;
}

// The lines without their CR LF; fails the test when a line lacks it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at " << at;
    // ASSERT needs a function returning void, so the loop is left by hand. Going on would set at
    // to npos + 2, which wraps to 1, and the loop would not end.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

MonthTable February2027() {
  MonthTable table;
  table.year = 2027;
  table.month = 2;
  table.days = 28;
  table.hours[0][0] = 5;
  table.hours[0][1] = 12;
  table.hours[0][23] = 0;
  // Four digits fill the cell, so no space is left before them.
  table.hours[27][22] = 1234;
  table.hours[27][23] = 999;
  return table;
}

}  // namespace

TEST(RmobFile, IsLaidOutLineByLine) {
  const std::vector<std::string> lines = Lines(RmobText(February2027(), Lund()));
  ASSERT_EQ(lines.size(), 1u + 28 + 18);
  EXPECT_EQ(lines[0],
            "feb| 00h| 01h| 02h| 03h| 04h| 05h| 06h| 07h| 08h| 09h| 10h| 11h| 12h| 13h| 14h| 15h|"
            " 16h| 17h| 18h| 19h| 20h| 21h| 22h| 23h|");
  EXPECT_EQ(lines[1],
            " 01|   5|  12| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???|"
            " ???| ???| ???| ???| ???| ???| ???|   0|");
  EXPECT_EQ(lines[2],
            " 02| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???|"
            " ???| ???| ???| ???| ???| ???| ???| ???|");
  EXPECT_EQ(lines[28],
            " 28| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???|"
            " ???| ???| ???| ???| ???| ???| 1234| 999|");
  const std::vector<std::string> tags(lines.begin() + 29, lines.end());
  // 55.7047 is 55 degrees and 42.282 minutes; 0.282 of a minute is 16.92 seconds, rounded to 17.
  // In the same way 13.191 gives 11 minutes and 28 seconds.
  const std::vector<std::string> expected = {
      "[Observer]Anna Lind",
      "[Country]Sweden",
      "[City]Lund",
      "[Longitude]013d1128 E",
      "[Latitude ]055d4217 N",
      "[Longitude GMAP]13.191",
      "[Latitude GMAP]55.7047",
      "[Frequencies]143.050 MHz",
      "[Antenna]3-el Yagi",
      "[Azimut Antenna]220",
      "[Elevation Antenna]11",
      "[Pre-Amplifier]none",
      "[Receiver]FT-817",
      "[Observing Method]Vennoscope",
      "[Computer Type]Raspberry Pi 4",
      "[Remarks]GRAVES",
      "[Soft FTP]",
      "[E]anna@example.org",
  };
  EXPECT_EQ(tags, expected);
}

TEST(RmobFile, HasADayLineForEachDayOfTheMonth) {
  struct Case {
    int year, month, days;
    const char* name;
  };
  // 2100 is no leap year, being divisible by 100 and not by 400; 2000 is one.
  const Case cases[] = {{2027, 2, 28, "feb"}, {2028, 2, 29, "feb"}, {2100, 2, 28, "feb"},
                        {2000, 2, 29, "feb"}, {2027, 4, 30, "apr"}, {2027, 12, 31, "dec"},
                        {2027, 1, 31, "jan"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    const MonthTable table = HourlyCounts().Month(c.year, c.month);
    EXPECT_EQ(table.days, c.days);
    const std::vector<std::string> lines = Lines(RmobText(table, Lund()));
    ASSERT_EQ(lines.size(), std::size_t(1 + c.days + 18));
    EXPECT_EQ(lines[0].substr(0, 4), std::string(c.name) + "|");
    // A month has at least 28 days, so its last day has two digits and the prefix four characters.
    EXPECT_EQ(lines[c.days].substr(0, 4), " " + std::to_string(c.days) + "|");
    EXPECT_EQ(lines[c.days + 1], "[Observer]Anna Lind");
  }
}

TEST(RmobFile, IsNamedForTheStationAndTheMonth) {
  EXPECT_EQ(RmobFileName("ANNA", 2027, 2), "ANNA_022027rmob.TXT");
  EXPECT_EQ(RmobFileName("Szeged", 2026, 12), "Szeged_122026rmob.TXT");
}

TEST(RmobFile, WritesCoordinatesInDegreesMinutesSecondsAndDecimal) {
  struct Case {
    const char* latitude;
    const char* longitude;
    const char* dms_latitude;
    const char* dms_longitude;
    const char* decimal_longitude;
  };
  // -0.13 has 0 whole degrees, so W must come from the sign of the value and not of the degrees.
  // 51.99999 is 51 degrees 59 minutes 59.964 seconds: rounding to 60 seconds must carry through
  // the minutes to 52 degrees.
  const Case cases[] = {
      {"-33.8688", "-0.13", "033d5208 S", "000d0748 W", "-0.13"},
      {"0", "180", "000d0000 N", "180d0000 E", "180"},
      {"51.99999", "5.5", "052d0000 N", "005d3000 E", "5.5"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latitude);
    StationSettings station = Lund();
    station.latitude = c.latitude;
    station.longitude = c.longitude;
    const std::string text = RmobText(February2027(), station);
    // With the line ends in the searched text the whole line must match, so an empty coordinate
    // must leave an empty tag.
    EXPECT_NE(text.find(std::string("\r\n[Latitude ]") + c.dms_latitude + "\r\n"),
              std::string::npos);
    EXPECT_NE(text.find(std::string("\r\n[Longitude]") + c.dms_longitude + "\r\n"),
              std::string::npos);
    EXPECT_NE(text.find(std::string("\r\n[Longitude GMAP]") + c.decimal_longitude + "\r\n"),
              std::string::npos);
  }
}

TEST(RmobFile, ReadsBackOnlyACompleteFileOfOursForTheMonth) {
  const MonthTable table = February2027();
  const std::string ours = RmobText(table, Lund());
  const std::optional<MonthTable> read = ReadRmobText(ours, 2027, 2);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->hours, table.hours);
  EXPECT_EQ(read->days, 28);

  std::string with_lf = ours;
  for (std::size_t at; (at = with_lf.find("\r\n")) != std::string::npos;) with_lf.erase(at, 1);
  EXPECT_TRUE(ReadRmobText(with_lf, 2027, 2).has_value()) << "saved by an editor with LF";

  std::string foreign = ours;
  // The method named in the file marks it as this program's.
  foreign.replace(foreign.find("Vennoscope"), 10, "Colorgramme");
  std::string edited_count = ours;
  // Keeps the cell's width, so the layout is intact and only the x can cause the refusal.
  edited_count.replace(edited_count.find("  12|"), 5, " 1x2|");
  const std::string another_programs =
      "feb|00h|01h|02h|03h|04h|05h|06h|07h|08h|09h|10h|11h|12h|13h|14h|15h|16h|17h|18h|19h|20h|"
      "21h|22h|23h|\n01|3   |0   |??? |\n[Observer]X\n";
  struct Case {
    const char* what;
    std::string text;
    int month;
  };
  // The first cut drops CR LF and one letter of the last tag; the second keeps the header and
  // whole lines for two days.
  const Case refused[] = {
      {"another month's", ours, 3},
      {"cut short in its last line", ours.substr(0, ours.size() - 3), 2},
      {"cut short after a day", ours.substr(0, ours.find("\r\n 03|") + 2), 2},
      {"empty", "", 2},
      {"another program's", foreign, 2},
      {"another layout", another_programs, 2},
      {"a count edited out of shape", edited_count, 2},
      {"with a line more", ours + "extra\r\n", 2},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ReadRmobText(c.text, 2027, c.month).has_value());
  }
}
