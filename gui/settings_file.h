#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dsp/extended.h"
#include "dsp/number_text.h"

class Receiver;

// A text that does not convert to the number asked for. The message is the
// one the user sees: "'abc' is not a valid floating point value".
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ParseFloat with blanks allowed, or ConversionError "'text' is not a valid
// floating point value".
Extended TextToFloat(std::string_view text, std::string_view separator = ".");

// Leading blanks, an optional sign, decimal digits and nothing after, within
// the signed 32-bit range; or ConversionError "'text' is not a valid integer
// value".
std::int32_t TextToInteger(std::string_view text);

inline constexpr const char* kSettingsFileName = "VENNOS.INI";

// The sample rate as line 1 holds it: a blank or "-", one digit, ".", 14
// digits, "E", the exponent's sign and 4 digits; 15 significant digits,
// rounded half away from zero. " 8.00000000000000E+0003" for 8000.
std::string SettingsRateText(Extended rate);

// The whole file: the rate line and the device number, each ended by CR LF.
std::string SettingsFileText(Extended rate, std::int32_t device);

// Sets the receiver's SampleRate from line 1 and then its DeviceIndex from
// line 2 (at most 63 characters of each line are read). A line that does not
// convert throws ConversionError; what was converted before it stays.
void ReadSettingsText(std::string_view contents, Receiver& receiver);

// Reads the file into the receiver when it can be opened; an absent or
// unreadable file changes nothing and says nothing.
void ReadSettingsFile(const std::filesystem::path& path, Receiver& receiver);

// Writes the receiver's SampleRate and DeviceIndex to the file. The bytes go to a new
// file beside it that replaces the old one only once complete, so a failed
// write never destroys the old settings. Creates the folder when missing.
// Returns the system's message on failure.
[[nodiscard]] std::optional<std::string> WriteSettingsFile(const std::filesystem::path& path,
                                                           const Receiver& receiver);

// Where the file lives: in the program's folder, as the user knows it, unless
// that folder cannot be written (an installed program); then in the user's
// configuration folder ($XDG_CONFIG_HOME/vennoscope, else
// $HOME/.config/vennoscope), for reading and writing alike. Empty or relative
// environment values are ignored.
std::filesystem::path SettingsFileLocation(const std::filesystem::path& program_dir,
                                           bool program_dir_writable,
                                           std::string_view xdg_config_home, std::string_view home);

// Whether this process may create files in the folder.
bool DirectoryWritable(const std::filesystem::path& dir);
