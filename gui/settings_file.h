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

// A rate that converts but cannot be the calibrated sample rate.
class SampleRateRefused : public ConversionError {
 public:
  using ConversionError::ConversionError;
};

// TextToFloat for the calibrated sample rate: a rate outside kLowestSampleRate
// to kHighestSampleRate throws SampleRateRefused "'80125' is not a sample rate
// from 4000 to 16000 Hz; 8000 Hz stays in force", current being the rate in force.
Extended TextToSampleRate(std::string_view text, std::string_view separator, Extended current);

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
// convert, or a rate TextToSampleRate refuses, throws ConversionError; what
// was converted before it stays.
void ReadSettingsText(std::string_view contents, Receiver& receiver);

// The file has two short lines; anything longer is not one of ours.
inline constexpr std::size_t kMaxSettingsBytes = 4096;

// How start-up met the settings file.
enum class SettingsFileState {
  Absent,   // nothing under the name: the defaults, and nothing to say
  Read,     // read whole
  NotRead,  // there, but not taken whole: kept aside before it is rewritten
};

// Reads the file into the receiver. It is opened without waiting and read only if it
// is a regular file of at most kMaxSettingsBytes, so that a pipe or a device
// under its name can neither hold up the start nor fill the memory; such a
// file changes nothing and problem says why. A line that does not convert
// throws ConversionError as ReadSettingsText does: the file then counts as
// NotRead too.
SettingsFileState ReadSettingsFile(const std::filesystem::path& path, Receiver& receiver,
                                   std::string& problem);

// Puts a settings file not read whole aside under the first free name of
// "VENNOS.INI.bad", "VENNOS.INI.bad-2" ... (or the same after the name of
// vennoscope.conf), never replacing one, so that a calibration typed by hand
// survives the file the program writes at exit. A folder under the name is
// left alone. Returns the name it now has, or the
// message on failure; nothing when there was nothing to keep.
std::optional<std::string> KeepUnreadSettingsFile(const std::filesystem::path& path,
                                                  std::string& kept_as);

// Writes the receiver's SampleRate and DeviceIndex to the file. The bytes go to a new
// file beside it that replaces the old one only once complete, so a failed
// write never destroys the old settings. Creates the folder when missing.
// Returns the system's message on failure.
[[nodiscard]] std::optional<std::string> WriteSettingsFile(const std::filesystem::path& path,
                                                           const Receiver& receiver);
[[nodiscard]] std::optional<std::string> WriteSettingsFile(const std::filesystem::path& path,
                                                           Extended rate, std::int32_t device);

// Where the file lives: in the program's folder, as the user knows it, unless
// that folder cannot be written (an installed program); then in the user's
// configuration folder ($XDG_CONFIG_HOME/vennoscope, else
// $HOME/.config/vennoscope), for reading and writing alike. Empty or relative
// environment values are ignored.
std::filesystem::path SettingsFileLocation(const std::filesystem::path& program_dir,
                                           bool program_dir_writable,
                                           std::string_view xdg_config_home, std::string_view home);

// Whether a program in program_dir runs installed: from install_bindir (the
// build's install prefix's bin) or from a system folder (/usr/bin,
// /usr/local/bin, /bin and their sbin, anything under /opt). Its settings
// then never go beside it, even when it may write there (as root).
bool InstalledProgramFolder(const std::filesystem::path& program_dir,
                            const std::filesystem::path& install_bindir);

// SettingsFileLocation for a program in program_dir: beside it only when it
// is not installed and may write there.
std::filesystem::path SettingsFileLocationFor(const std::filesystem::path& program_dir,
                                              bool program_dir_writable,
                                              const std::filesystem::path& install_bindir,
                                              std::string_view xdg_config_home,
                                              std::string_view home);

// Where the file is read from: where it is written, unless that is not the
// program's folder and nothing is there yet while the program's folder holds
// a settings file (an installed program with a calibration beside it).
std::filesystem::path SettingsReadLocation(const std::filesystem::path& location,
                                           const std::filesystem::path& program_dir);

// Whether this process may create files in the folder.
bool DirectoryWritable(const std::filesystem::path& dir);
