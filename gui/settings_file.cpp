/*
 * Reads and writes a settings file of two lines, the sample rate and the device number, and
 * decides where it lies. ReadSettingsFile loads the bytes, ReadSettingsText splits them with
 * NextLine, and the TextTo functions convert each line, throwing when a text will not do. For
 * writing, SettingsFileText makes the lines and ReplaceFile puts them in place. The location
 * functions choose between the program's folder and the user's configuration folders, and
 * SettingsReadLocation may send a read elsewhere than the write.
 */
#include "gui/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "audio/wave_format.h"
#include "dsp/quoted_name.h"
#include "dsp/receiver.h"
#include "picture/exclusive_file.h"
#include "picture/keep_aside.h"
#include "picture/replace_file.h"

namespace {

constexpr std::size_t kMaxLineChars = 63;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value between quotes, a NUL or an escape in it written out: what()
// ends at the first NUL byte, and headless runs show the text on a terminal.
std::string FloatError(std::string_view text) {
  return QuotedText(text) + " is not a valid floating point value";
}

std::string IntegerError(std::string_view text) {
  return QuotedText(text) + " is not a valid integer value";
}

// One line as the file is read: at most 63 characters up to the line end,
// the rest of the line and its end skipped. CR LF ends a line, and so does a
// lone LF or CR, so that a file edited on any system still reads.
std::string NextLine(std::string_view& rest) {
  // Without a line end this is npos, the largest value, so min still caps the line at 63
  // characters and substr stops where the text does.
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

}  // namespace

Extended TextToFloat(std::string_view text, std::string_view separator) {
  const std::optional<Extended> value = ParseFloat(text, separator, true);
  if (!value) throw ConversionError(FloatError(text));
  return *value;
}

Extended TextToSampleRate(std::string_view text, std::string_view separator, Extended current) {
  const Extended rate = TextToFloat(text, separator);
  // Written as a negated range so that a NaN is refused too: both comparisons are false for it.
  if (!(rate >= kLowestSampleRate && rate <= kHighestSampleRate)) {
    throw SampleRateRefused(QuotedText(text) + " is not a sample rate from " +
                            std::to_string(kLowestSampleRate) + " to " +
                            std::to_string(kHighestSampleRate) + " Hz; " +
                            FormatGeneral(current, separator) + " Hz stays in force");
  }
  return rate;
}

// Accepts leading spaces, one optional sign and then digits up to the very end; an empty text, a
// lone sign or a trailing space throws.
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
    // Pinning the magnitude just above the limit keeps the next multiplication far inside 64 bits,
    // however many digits follow, while the loop still checks that they are digits.
    if (magnitude > kLimit) {
      too_large = true;
      magnitude = kLimit + 1;
    }
  }
  // 2147483648 passes only with a minus sign, as the lowest 32-bit value; without one it is one
  // too large.
  if (i == first_digit || i != n || too_large || (!negative && magnitude == kLimit))
    throw ConversionError(IntegerError(text));
  return std::int32_t(negative ? -magnitude : magnitude);
}

// Writes a sign or space, 15 significant digits and an exponent of at least four digits: 48000
// becomes " 4.80000000000000E+0004". The separator is a point whatever the locale.
std::string SettingsRateText(Extended rate) {
  if (!std::isfinite(rate)) return std::isnan(rate) ? " NAN" : rate < 0 ? "-INF" : " INF";

  // Enough digits to hold the exact expansion of the rates people use, so a
  // tie at the 15th digit is seen as a tie.
  char exact[160];
  // A precision of 100 gives 101 digits with the leading one, which fit in digits and leave a 16th
  // to round by.
  const auto result = std::to_chars(exact, exact + sizeof exact, std::fabs(rate),
                                    std::chars_format::scientific, 100);
  char digits[102];
  int count = 0;
  const char* p = exact;
  for (; p != result.ptr && *p != 'e'; ++p)
    if (IsDigit(*p)) digits[count++] = *p;
  int exponent = 0;
  // from_chars takes a minus sign but no plus, so a plus is stepped over.
  if (p != result.ptr) std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);

  constexpr int kSignificant = 15;
  // Rounds by the 16th digit, a five going away from zero. Nines turn to zeros as the carry moves
  // left; if all 15 were nines, the number becomes 1 with the next exponent: 999999999999999.5
  // gives 1.00000000000000E+0015.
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

// The separator is a point here whatever the receiver shows, to match SettingsRateText. The rate
// is handed to the receiver before the device line is converted, so an exception from the second
// line comes after the first has taken effect.
void ReadSettingsText(std::string_view contents, Receiver& receiver) {
  std::string_view rest = contents;
  receiver.SetSampleRate(TextToSampleRate(NextLine(rest), ".", receiver.SampleRate()));
  receiver.SetDeviceIndex(TextToInteger(NextLine(rest)));
}

// Tells a missing file (Absent) from one that cannot be read (NotRead, with the reason in
// problem). Exceptions from converting the contents pass through to the caller.
SettingsFileState ReadSettingsFile(const std::filesystem::path& path, Receiver& receiver,
                                   std::string& problem) {
  problem.clear();
  const auto cannot_read = [&](const std::string& why) {
    problem = "Cannot read " + QuotedName(path.string()) + ": " + why;
    return SettingsFileState::NotRead;
  };
  // O_NONBLOCK: opening a pipe waits for a writer otherwise.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return SettingsFileState::Absent;
    return cannot_read(SystemMessage(errno));
  }
  // Closes the descriptor on every way out from here, also when ReadSettingsText throws.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // Asks about the open descriptor and not the path, so the answer is about the very file that
  // will be read.
  if (::fstat(fd, &info) != 0) return cannot_read(SystemMessage(errno));
  if (!S_ISREG(info.st_mode)) return cannot_read("not a regular file");
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    return cannot_read(SystemMessage(errno));

  // One byte more than a settings file may hold tells one that holds more.
  std::string contents(kMaxSettingsBytes + 1, '\0');
  std::size_t size = 0;
  // One read may bring fewer bytes than asked for, so reading goes on until the end of the file or
  // a full buffer; an interrupted read is tried again.
  while (size < contents.size()) {
    const ssize_t got = ::read(fd, contents.data() + size, contents.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return cannot_read(SystemMessage(errno));
    if (got == 0) break;
    size += std::size_t(got);
  }
  if (size > kMaxSettingsBytes)
    return cannot_read("more than " + std::to_string(kMaxSettingsBytes) +
                       " bytes, not a settings file");
  // Cuts off the zero bytes that the reads did not fill, which would otherwise become part of the
  // last line.
  contents.resize(size);
  ReadSettingsText(contents, receiver);
  return SettingsFileState::Read;
}

std::optional<std::string> KeepUnreadSettingsFile(const std::filesystem::path& path,
                                                  std::string& kept_as) {
  return KeepAside(path, kept_as);
}

std::optional<std::string> WriteSettingsFile(const std::filesystem::path& path,
                                             const Receiver& receiver) {
  return WriteSettingsFile(path, receiver.SampleRate(), receiver.DeviceIndex());
}

std::optional<std::string> WriteSettingsFile(const std::filesystem::path& path, Extended rate,
                                             std::int32_t device) {
  const std::string bytes = SettingsFileText(rate, device);

  // A folder that cannot be made is not reported here: ReplaceFile then fails for want of it, and
  // its error is the one returned.
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);

  if (const int error = ReplaceFile(path, bytes); error != 0)
    return WriteFailure(path.string(), error);
  return std::nullopt;
}

// Tries the program's folder if writable, then xdg_config_home, then .config under home. An empty
// or relative path is passed over, as it would depend on the current directory; if neither will
// do, the program's folder is the answer after all.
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

bool InstalledProgramFolder(const std::filesystem::path& program_dir,
                            const std::filesystem::path& install_bindir) {
  // Appending an empty part and taking the parent drops a trailing slash, so "/usr/bin/" and
  // "/usr/bin" compare equal. The work is on the text alone; symbolic links are not followed.
  const std::filesystem::path dir = (program_dir / "").lexically_normal().parent_path();
  if (!install_bindir.empty() && dir == (install_bindir / "").lexically_normal().parent_path())
    return true;
  for (const char* system : {"/usr/bin", "/usr/sbin", "/usr/local/bin", "/usr/local/sbin", "/bin",
                             "/sbin", "/usr/games", "/usr/local/games"}) {
    if (dir == system) return true;
  }
  const std::filesystem::path opt("/opt");
  // Compares whole path components: "/opt/tool" lies under "/opt", but "/optical" does not.
  const auto [end, rest] = std::mismatch(opt.begin(), opt.end(), dir.begin(), dir.end());
  return end == opt.end();
}

std::filesystem::path SettingsFileLocationFor(const std::filesystem::path& program_dir,
                                              bool program_dir_writable,
                                              const std::filesystem::path& install_bindir,
                                              std::string_view xdg_config_home,
                                              std::string_view home) {
  const bool beside = program_dir_writable && !InstalledProgramFolder(program_dir, install_bindir);
  return SettingsFileLocation(program_dir, beside, xdg_config_home, home);
}

// Falls back to a file beside the program only while there is none at location; once one exists
// there, it is the one read.
std::filesystem::path SettingsReadLocation(const std::filesystem::path& location,
                                           const std::filesystem::path& program_dir) {
  const std::filesystem::path beside_program = program_dir / kSettingsFileName;
  if (location == beside_program) return location;
  struct stat info {};
  // lstat does not follow links, so even a link to nowhere counts as a file being there.
  if (::lstat(location.c_str(), &info) == 0 || ::lstat(beside_program.c_str(), &info) != 0)
    return location;
  return beside_program;
}

// Making a file in a folder takes both write and search permission, hence the two flags.
bool DirectoryWritable(const std::filesystem::path& dir) {
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}
