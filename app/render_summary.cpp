/*
 * Words the messages that close a render: the summary line and the note for a recording too short
 * for a column. RenderSummary joins the files, the span of the columns, the time taken and the
 * speed, each made by a small helper that covers its own empty and singular cases. The functions
 * keep no state and only return text; printing is left to the caller.
 */
#include "app/render_summary.h"

#include <cstdio>
#include <cstdlib>

#include "app/progress_line.h"
#include "dsp/quoted_name.h"

std::string SecondText(const LocalTime& t, char separator) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", t.year, t.month, t.day,
                separator, t.hour, t.minute, t.second);
  return text;
}

std::string UtcOffsetText(int offset_seconds) {
  // The sign is taken from the whole offset, not from the hours: -1800 is 30 minutes, so the hours
  // are 0 and would lose it, yet the text is "UTC-00:30". Odd seconds are dropped.
  const int minutes = std::abs(offset_seconds) / 60;
  char text[16];
  std::snprintf(text, sizeof text, "UTC%c%02d:%02d", offset_seconds < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return text;
}

namespace {

std::string ZoneText(int offset_seconds) {
  return offset_seconds == 0 ? "UTC" : UtcOffsetText(offset_seconds);
}

std::string SpanText(const DrawnColumns& columns) {
  // Without a column, first and last were not set by Add and must not be shown.
  if (columns.count == 0) return "no column";
  const int first_zone = columns.first.utc_offset_seconds;
  const int last_zone = columns.last.utc_offset_seconds;
  // A night across a change of the clocks shows both offsets.
  const std::string from = SecondText(columns.first) +
                           (first_zone == last_zone ? "" : " " + ZoneText(first_zone));
  return from + " to " + SecondText(columns.last) + " " + ZoneText(last_zone) + ", " +
         std::to_string(columns.count) + (columns.count == 1 ? " column" : " columns");
}

// The pictures counted, the other files by name.
std::string FilesText(const std::vector<std::string>& written) {
  std::string named;
  int pictures = 0;
  for (const std::string& path : written) {
    // The endings are compared by case, so ".PNG" would be named, not counted.
    if (path.ends_with(".bmp") || path.ends_with(".png")) {
      ++pictures;
      continue;
    }
    named += (named.empty() ? "" : ", ") + QuotedName(path);
  }
  if (pictures == 0) return named.empty() ? "no file" : named;
  const std::string counted =
      std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures");
  return named.empty() ? counted : named + " and " + counted;
}

std::string TakenText(double seconds) {
  // From 59.95 on, one decimal would round up to "60.0 s"; 59.94 still gives "59.9 s".
  if (seconds >= 59.95) return DurationText(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

// Seconds to the millisecond, without the zeros after the last digit.
std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  std::string trimmed = text;
  // The point stops the trimming, so zeros before it stay: "10.000" becomes "10." and then "10",
  // while "0.500" becomes "0.5".
  trimmed.erase(trimmed.find_last_not_of('0') + 1);
  if (trimmed.ends_with('.')) trimmed.pop_back();
  return trimmed + " s";
}

}  // namespace

std::string RenderSummary(const std::vector<std::string>& written, const DrawnColumns& columns,
                          double recording_seconds, double seconds_taken) {
  std::string line = "wrote " + FilesText(written) + "; " + SpanText(columns) + ", in " +
                     TakenText(seconds_taken);
  // No speed is given for a time of zero, which would divide by zero. 90 s of recording in 12 s
  // gives "(7.5x real time)"; from 10 on the decimal is left out.
  if (seconds_taken > 0) {
    const double speed = recording_seconds / seconds_taken;
    char text[48];
    std::snprintf(text, sizeof text, speed >= 10 ? " (%.0fx real time)" : " (%.1fx real time)",
                  speed);
    line += text;
  }
  return line;
}

std::string ShortRecordingNote(const std::string& csv_path, double recording_seconds,
                               double column_seconds) {
  return "the recording (" + SecondsText(recording_seconds) + ") is shorter than one column (" +
         SecondsText(column_seconds) + " in this mode): " + QuotedName(csv_path) +
         " has its header only and the pictures show no column";
}
