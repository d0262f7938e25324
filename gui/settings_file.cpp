#include "gui/settings_file.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dsp/receiver.h"
#include "picture/replace_file.h"

namespace {

constexpr std::size_t kMaxLineChars = 63;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The text between quotes. The message reaches the user through what(),
// which ends at the first NUL byte: a NUL in the text would cut the message
// short, so it is shown as the replacement character. (Bytes that are not
// UTF-8 become that character when the window turns the message into text.)
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\0')
      quoted += "\xEF\xBF\xBD";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string FloatError(std::string_view text) {
  return Quoted(text) + " is not a valid floating point value";
}

std::string IntegerError(std::string_view text) {
  return Quoted(text) + " is not a valid integer value";
}

// One line as the file is read: at most 63 characters up to the line end,
// the rest of the line and its end skipped. CR LF ends a line, and so does a
// lone LF or CR, so that a file edited on any system still reads.
std::string NextLine(std::string_view& rest) {
  const std::size_t end = rest.find_first_of("\r\n");
  std::string line(rest.substr(0, std::min(end, kMaxLineChars)));
  if (end == std::string_view::npos) {
    rest = {};
  } else if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') {
    rest.remove_prefix(end + 2);
  } else {
    rest.remove_prefix(end + 1);
  }
  return line;
}

std::string SystemMessage(int error) {
  return std::error_code(error, std::generic_category()).message();
}

std::string WriteFailure(const std::filesystem::path& path, int error) {
  return "Cannot write " + path.string() + ": " + SystemMessage(error);
}

}  // namespace

Extended TextToFloat(std::string_view text, std::string_view separator) {
  const std::optional<Extended> value = ParseFloat(text, separator, true);
  if (!value) throw ConversionError(FloatError(text));
  return *value;
}

std::int32_t TextToInteger(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t first_digit = i;
  std::int64_t magnitude = 0;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // one past the largest positive value
  bool too_large = false;
  for (; i < n && IsDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) {
      too_large = true;
      magnitude = kLimit + 1;
    }
  }
  if (i == first_digit || i != n || too_large || (!negative && magnitude == kLimit))
    throw ConversionError(IntegerError(text));
  return std::int32_t(negative ? -magnitude : magnitude);
}

std::string SettingsRateText(Extended rate) {
  if (!std::isfinite(rate)) return std::isnan(rate) ? " NAN" : rate < 0 ? "-INF" : " INF";

  // Enough digits to hold the exact expansion of the rates people use, so a
  // tie at the 15th digit is seen as a tie.
  char exact[160];
  const auto result = std::to_chars(exact, exact + sizeof exact, std::fabs(rate),
                                    std::chars_format::scientific, 100);
  char digits[102];
  int count = 0;
  const char* p = exact;
  for (; p != result.ptr && *p != 'e'; ++p)
    if (IsDigit(*p)) digits[count++] = *p;
  int exponent = 0;
  if (p != result.ptr) std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);

  constexpr int kSignificant = 15;
  if (digits[kSignificant] >= '5') {
    int k = kSignificant - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';
      ++exponent;
    }
  }

  std::string text;
  text += rate < 0 ? '-' : ' ';
  text += digits[0];
  text += '.';
  text.append(digits + 1, kSignificant - 1);
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  char exponent_text[8];
  const int magnitude = exponent < 0 ? -exponent : exponent;
  const auto written =
      std::to_chars(exponent_text, exponent_text + sizeof exponent_text, magnitude);
  text.append(4 - std::min<std::ptrdiff_t>(4, written.ptr - exponent_text), '0');
  text.append(exponent_text, written.ptr);
  return text;
}

std::string SettingsFileText(Extended rate, std::int32_t device) {
  return SettingsRateText(rate) + "\r\n" + std::to_string(device) + "\r\n";
}

void ReadSettingsText(std::string_view contents, Receiver& receiver) {
  std::string_view rest = contents;
  receiver.SetSampleRate(TextToFloat(NextLine(rest)));
  receiver.SetDeviceIndex(TextToInteger(NextLine(rest)));
}

void ReadSettingsFile(const std::filesystem::path& path, Receiver& receiver) {
  std::string contents;
  {
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    // The stream library throws for a read error (a folder of that name, a
    // failing disk): the file is then unreadable like an absent one.
    try {
      contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      return;
    }
    if (file.bad()) return;
  }
  ReadSettingsText(contents, receiver);
}

std::optional<std::string> WriteSettingsFile(const std::filesystem::path& path,
                                             const Receiver& receiver) {
  const std::string bytes = SettingsFileText(receiver.SampleRate(), receiver.DeviceIndex());

  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);

  if (const int error = ReplaceFile(path, bytes); error != 0) return WriteFailure(path, error);
  return std::nullopt;
}

std::filesystem::path SettingsFileLocation(const std::filesystem::path& program_dir,
                                           bool program_dir_writable,
                                           std::string_view xdg_config_home,
                                           std::string_view home) {
  if (!program_dir_writable) {
    const std::filesystem::path xdg(xdg_config_home);
    if (!xdg_config_home.empty() && xdg.is_absolute())
      return xdg / "vennoscope" / kSettingsFileName;
    const std::filesystem::path home_dir(home);
    if (!home.empty() && home_dir.is_absolute())
      return home_dir / ".config" / "vennoscope" / kSettingsFileName;
  }
  return program_dir / kSettingsFileName;
}

bool DirectoryWritable(const std::filesystem::path& dir) {
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}
