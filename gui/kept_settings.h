#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "display/tuning.h"

// What the window keeps between runs besides the sample rate and device of
// VENNOS.INI, which stays the two-line file it always was: the tuning, the
// title and the unattended switches. A value absent from the file is absent
// here and leaves the start-up value in force.
struct KeptSettings {
  Tuning tuning;
  std::optional<std::string> title;
  std::optional<std::string> autosave_folder;  // empty: no auto-save
  std::optional<bool> autosave_png;
  std::optional<std::string> peak_log;  // empty: no peak log
  std::optional<bool> utc;
};

inline constexpr const char* kKeptSettingsFileName = "vennoscope.conf";
// A few hundred bytes in use; anything much larger is not ours.
inline constexpr std::size_t kMaxKeptSettingsBytes = 16384;

// The file's text: one key=value line for each value present, LF-ended.
// Backslash, line ends and tabs in texts are written as \\ \n \r \t.
std::string KeptSettingsText(const KeptSettings& kept);

// Reads the text whole or not at all: nothing on success, else what is
// wrong with it ("line 3: gain must be a whole number from -6 to 9").
// Blank lines and lines starting with # are skipped, unknown keys ignored
// (a later version's file still reads).
std::optional<std::string> ParseKeptSettings(std::string_view text, KeptSettings& kept);

enum class KeptSettingsState { Absent, Read, Refused };

// Reads the file into kept. It is opened without waiting and read only when
// it is a regular file of at most kMaxKeptSettingsBytes; anything else, or
// text that does not parse, leaves kept empty, and problem says why, naming
// the file.
KeptSettingsState ReadKeptSettingsFile(const std::filesystem::path& path, KeptSettings& kept,
                                       std::string& problem);

// Replaces the file whole (a new file beside it, renamed over it once
// complete). The system's message on failure.
[[nodiscard]] std::optional<std::string> WriteKeptSettingsFile(const std::filesystem::path& path,
                                                               const KeptSettings& kept);
