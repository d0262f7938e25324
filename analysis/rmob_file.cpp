/*
 * Writes a month's hourly counts and the station's tags as one text of fixed layout, and turns
 * such a text back into a table only when it fits that layout. Lines are found by position: the
 * header, one line a day, then the tags. Writer and reader share HeaderLine and the tag table, so
 * a change to either also makes the reader refuse files written before it. Only the counts come
 * back from a file; the station's values are not read.
 */
#include "analysis/rmob_file.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dsp/extended.h"
#include "dsp/number_text.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::array<const char*, 12> kMonthNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                                     "jul", "aug", "sep", "oct", "nov", "dec"};
// Marks a file as ours, whatever the station wrote in it.
constexpr std::string_view kObservingMethod = "Vennoscope";

// Says what follows a tag, apart from how the tag is spelled, so that one coordinate can fill two
// tags in different forms.
enum class TagValue {
  Observer,
  Country,
  City,
  LongitudeDms,
  LatitudeDms,
  LongitudeDecimal,
  LatitudeDecimal,
  Frequency,
  Antenna,
  Azimuth,
  Elevation,
  Preamplifier,
  Receiver,
  Method,
  Computer,
  Remarks,
  SoftFtp,
  Email,
};

struct Tag {
  std::string_view name;
  TagValue value;
};

// The order here is the order in the file and the one the reader demands. Names are compared byte
// for byte, so the blank inside "[Latitude ]" belongs to the name.
constexpr Tag kTags[] = {
    {"[Observer]", TagValue::Observer},
    {"[Country]", TagValue::Country},
    {"[City]", TagValue::City},
    {"[Longitude]", TagValue::LongitudeDms},
    {"[Latitude ]", TagValue::LatitudeDms},
    {"[Longitude GMAP]", TagValue::LongitudeDecimal},
    {"[Latitude GMAP]", TagValue::LatitudeDecimal},
    {"[Frequencies]", TagValue::Frequency},
    {"[Antenna]", TagValue::Antenna},
    {"[Azimut Antenna]", TagValue::Azimuth},
    {"[Elevation Antenna]", TagValue::Elevation},
    {"[Pre-Amplifier]", TagValue::Preamplifier},
    {"[Receiver]", TagValue::Receiver},
    {"[Observing Method]", TagValue::Method},
    {"[Computer Type]", TagValue::Computer},
    {"[Remarks]", TagValue::Remarks},
    {"[Soft FTP]", TagValue::SoftFtp},
    {"[E]", TagValue::Email},
};

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// The month must be 1 to 12, as it indexes the names directly; ReadRmobText checks this before
// calling.
std::string HeaderLine(int month) {
  std::string line = kMonthNames[month - 1];
  line += '|';
  for (int h = 0; h < 24; ++h) line += " " + TwoDigits(h) + "h|";
  return line;
}

std::string DayLine(int day, const std::array<int, 24>& hours) {
  std::string line = " " + TwoDigits(day) + "|";
  for (const int count : hours) {
    char field[24];
    // Tested before formatting, so that the marker is not written as a number. Both forms are five
    // characters wide up to 999: a count of 12 gives two blanks, 12 and the bar.
    if (count == MonthTable::kNotObserved) {
      std::snprintf(field, sizeof field, " ???|");
    } else {
      std::snprintf(field, sizeof field, " %3d|", count);
    }
    line += field;
  }
  return line;
}

// Coordinates are kept as the user's text. An empty one gives none, as does one ParseFloat
// refuses, and the tag is then written with nothing after it.
std::optional<Extended> Degrees(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return ParseFloat(text, ".", false);
}

// "051d2838 N": whole seconds of arc, rounded.
std::string DmsText(const std::string& text, char positive, char negative) {
  const std::optional<Extended> degrees = Degrees(text);
  if (!degrees) return {};
  // Rounding comes before the split, so that a carry reaches the minutes and degrees: 51.99999
  // becomes 187200 seconds and 052d0000, not 60 seconds. The sign is dropped here and returns as
  // the hemisphere letter; zero takes the positive one.
  const long long seconds = std::llround(std::fabs(*degrees) * 3600);
  char field[32];
  std::snprintf(field, sizeof field, "%03lldd%02lld%02lld %c", seconds / 3600, seconds / 60 % 60,
                seconds % 60, *degrees < 0 ? negative : positive);
  return field;
}

std::string DecimalText(const std::string& text) {
  const std::optional<Extended> degrees = Degrees(text);
  return degrees ? FormatGeneral(*degrees) : std::string();
}

std::string TagText(TagValue value, const StationSettings& s) {
  switch (value) {
    case TagValue::Observer:
      return s.observer;
    case TagValue::Country:
      return s.country;
    case TagValue::City:
      return s.city;
    case TagValue::LongitudeDms:
      return DmsText(s.longitude, 'E', 'W');
    case TagValue::LatitudeDms:
      return DmsText(s.latitude, 'N', 'S');
    case TagValue::LongitudeDecimal:
      return DecimalText(s.longitude);
    case TagValue::LatitudeDecimal:
      return DecimalText(s.latitude);
    case TagValue::Frequency:
      return s.frequency;
    case TagValue::Antenna:
      return s.antenna;
    case TagValue::Azimuth:
      return s.azimuth;
    case TagValue::Elevation:
      return s.elevation;
    case TagValue::Preamplifier:
      return s.preamplifier;
    case TagValue::Receiver:
      return s.receiver;
    case TagValue::Method:
      return std::string(kObservingMethod);
    case TagValue::Computer:
      return s.computer;
    case TagValue::Remarks:
      return s.remarks;
    case TagValue::SoftFtp:
      return {};
    case TagValue::Email:
      return s.email;
  }
  // Not reached for the listed values. With no default label above, a compiler can warn when a new
  // TagValue has no case.
  return {};
}

// The lines of a text whose every line is ended; none if the last is not.
std::optional<std::vector<std::string_view>> EndedLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    // The CR is optional here, so a copy with bare LF line ends reads the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end + 1);
  }
  // The views point into the caller's text, which must outlive them. An empty text gives an empty
  // list, refused later by the line count.
  return lines;
}

// An hour's field: a count or "???", blanks around it.
std::optional<int> FieldCount(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  if (field == "???") return MonthTable::kNotObserved;
  // Seven digits keep the count below 10,000,000, so the sum below cannot overflow. A blank field
  // is refused rather than taken as zero.
  if (field.empty() || field.size() > 7) return std::nullopt;
  int count = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + (c - '0');
  }
  return count;
}

// Eats the line from the front: the prefix with the expected day, then 24 fields, each up to its
// bar. A missing, repeated or swapped day fails at the prefix. On false some hours may already be
// filled, so the caller drops the table.
bool ReadDayLine(std::string_view line, int day, std::array<int, 24>& hours) {
  const std::string start = " " + TwoDigits(day) + "|";
  if (line.substr(0, start.size()) != start) return false;
  line.remove_prefix(start.size());
  for (int& hour : hours) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) return false;
    const std::optional<int> count = FieldCount(line.substr(0, bar));
    if (!count) return false;
    hour = *count;
    line.remove_prefix(bar + 1);
  }
  // Anything left after the 24th bar, even a blank, refuses the line.
  return line.empty();
}

}  // namespace

// Code AB for March 2024 gives AB_032024rmob.TXT; the code goes in as given.
std::string RmobFileName(std::string_view code, int year, int month) {
  char date[32];
  std::snprintf(date, sizeof date, "_%02d%04d", month, year);
  return std::string(code) + date + "rmob.TXT";
}

std::string RmobText(const MonthTable& table, const StationSettings& station) {
  std::string text = HeaderLine(table.month);
  text += kLineEnd;
  // Days count from 0 in the table and from 1 in the file.
  for (int d = 0; d < table.days; ++d) {
    text += DayLine(d + 1, table.hours[d]);
    text += kLineEnd;
  }
  for (const Tag& tag : kTags) {
    text += tag.name;
    text += TagText(tag.value, station);
    text += kLineEnd;
  }
  return text;
}

std::optional<MonthTable> ReadRmobText(std::string_view text, int year, int month) {
  // Must precede HeaderLine, which uses the month as an index.
  if (month < 1 || month > 12) return std::nullopt;
  const std::optional<std::vector<std::string_view>> lines = EndedLines(text);
  MonthTable table;
  table.year = year;
  table.month = month;
  table.days = DaysInMonth(year, month);
  const std::size_t tag_count = std::size(kTags);
  // The count must be exact: a month of 30 days needs 1 + 30 + 18 = 49 lines. This also keeps
  // every index used below within the list.
  if (!lines || lines->size() != 1 + table.days + tag_count) return std::nullopt;
  // The layout has no field for the year, so the table's year is simply the caller's.
  if ((*lines)[0] != HeaderLine(month)) return std::nullopt;
  for (int d = 0; d < table.days; ++d) {
    if (!ReadDayLine((*lines)[1 + d], d + 1, table.hours[d])) return std::nullopt;
  }
  for (std::size_t k = 0; k < tag_count; ++k) {
    const std::string_view line = (*lines)[1 + table.days + k];
    if (line.substr(0, kTags[k].name.size()) != kTags[k].name) return std::nullopt;
    // The method is the one value compared. The others may differ, so a file stays readable after
    // the station's details change.
    if (kTags[k].value == TagValue::Method && line.substr(kTags[k].name.size()) != kObservingMethod)
      return std::nullopt;
  }
  return table;
}
