#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/meteor_settings.h"
#include "analysis/station_settings.h"
#include "display/tuning.h"
#include "picture/colour_map.h"

// What the window keeps between runs besides the sample rate and device of
// VENNOS.INI, which stays the two-line file it always was: the tuning, the
// title, the unattended switches and the view (double size, the plots'
// colours, the dopplergram's contrast). A value absent from the file is absent
// here and leaves the start-up value in force.
struct KeptSettings {
  Tuning tuning;
  std::optional<std::string> title;
  std::optional<std::string> autosave_folder;  // empty: no auto-save
  std::optional<bool> autosave_png;
  std::optional<std::string> peak_log;  // empty: no peak log
  // The sound card chosen in Setup, by name: found again when the cards are
  // numbered otherwise (a USB card plugged into another port).
  std::optional<std::string> capture_device;
  std::optional<bool> utc;
  // The window's echo counter, and its marks on the dopplergram.
  std::optional<bool> meteors;
  std::optional<bool> meteor_marks;
  // The station_* and meteor_* keys, for the counter of every run: what
  // they set, and their lines as read, written back as they were (no
  // control of the window changes them).
  StationSettings station;
  MeteorSettings meteor;
  std::vector<std::string> meteor_lines;
  std::optional<bool> double_size;
  std::optional<ColourMap> palette;
  // Whether the contrast is on; its values are kept also while it is off.
  std::optional<bool> contrast;
  std::optional<int> contrast_black_db;
  std::optional<int> contrast_range_db;
  // Lines of keys this version does not know (a later version's), written
  // back as they were read so that running this one loses none of them.
  std::vector<std::string> unknown_lines;
};

inline constexpr const char* kKeptSettingsFileName = "vennoscope.conf";
// A few hundred bytes in use; anything much larger is not ours.
inline constexpr std::size_t kMaxKeptSettingsBytes = 16384;

// The file's text: one key=value line for each value present, LF-ended.
// Backslash, line ends and tabs in texts are written as \\ \n \r \t.
// The unknown lines follow, as they were read.
std::string KeptSettingsText(const KeptSettings& kept);

// A line of the text not taken as it stands.
struct KeptSettingsRemark {
  int line;          // from 1; 0 for the text as a whole
  std::string text;  // "gain must be a whole number from -6 to 9; the line is skipped"
  bool skipped;      // a value was lost: the file is worth keeping aside
};

// Takes every good line into kept, which it replaces whole, and says what
// it did with the others, in their order. A line that does not read is
// skipped; a key this version does not know is kept in unknown_lines; a
// UTF-8 byte order mark is skipped. Blank lines and lines starting with #
// are passed over; of a key given twice the last line counts.
std::vector<KeptSettingsRemark> ParseKeptSettings(std::string_view text, KeptSettings& kept);

enum class KeptSettingsState {
  Absent,
  Read,        // every line taken, or kept as it is
  PartlyRead,  // some lines skipped
  Refused,     // not read at all
};

// Reads the file into kept. It is opened without waiting and read only when
// it is a regular file of at most kMaxKeptSettingsBytes; anything else
// leaves kept empty. What the user should hear of is added to messages, one
// line each, naming the file and the line.
KeptSettingsState ReadKeptSettingsFile(const std::filesystem::path& path, KeptSettings& kept,
                                       std::vector<std::string>& messages);

// Whether the file must be put aside before the program writes its own.
inline bool WorthKeepingAside(KeptSettingsState state) {
  return state == KeptSettingsState::PartlyRead || state == KeptSettingsState::Refused;
}

// Replaces the file whole (a new file beside it, renamed over it once
// complete). The system's message on failure.
[[nodiscard]] std::optional<std::string> WriteKeptSettingsFile(const std::filesystem::path& path,
                                                               const KeptSettings& kept);
