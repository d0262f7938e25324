/*
 * Turns the window's settings into key=value text and back, and moves that text to and from disk.
 * Reading goes from ReadSmallFile to ParseKeptSettings, which splits the lines and hands each pair
 * to Take; Take unescapes the value, checks it and stores it. Writing runs KeptSettingsText over
 * the values present and gives the result to ReplaceFile. Both directions must agree on key names,
 * value spellings and escapes, or a saved setting is skipped or taken for an unknown one at the
 * next read.
 */
#include "gui/kept_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

#include "display/grey_contrast.h"
#include "dsp/number_text.h"
#include "dsp/quoted_name.h"
#include "gui/kept_meteor_keys.h"
#include "picture/replace_file.h"

namespace {

constexpr std::size_t kMaxTitleChars = 255;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kMostRemarksTold = 10;

// Keys are written in letters, digits and a few marks; anything else before
// the = is the garbage of a broken file, not a later version's key.
bool IsKey(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key) {
    // Explicit ASCII ranges keep the locale out of it and refuse the bytes of UTF-8 letters, which
    // isalpha might accept.
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

// Reads the whole file into text, without waiting on a pipe and only when it
// is a small regular file; problem says why not ("is not a regular file").
// False when there is nothing under the name.
bool ReadSmallFile(const std::filesystem::path& path, std::string& text, std::string& problem) {
  // O_NONBLOCK makes opening a FIFO without a writer return at once, so that fstat can refuse it
  // below. O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Just a missing name counts as absent. Other failures, such as denied permission, return true
    // with problem set, and the caller reports them.
    if (errno == ENOENT) return false;
    problem = "cannot be read: " + std::generic_category().message(errno);
    return true;
  }
  const std::string too_large = "is larger than " + std::to_string(kMaxKeptSettingsBytes) +
                                " bytes: not a settings file of ours";
  struct stat info {};
  // Asking about the open descriptor, not the path, ensures that the file checked is the one read,
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "is not a regular file";
  } else if (info.st_size > static_cast<off_t>(kMaxKeptSettingsBytes)) {
    problem = too_large;
  } else {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      // A signal interrupted the read before it got any data; nothing is lost by trying again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        problem = "cannot be read: " + std::generic_category().message(errno);
        break;
      }
      if (got == 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      // It may have grown since the size was looked at.
      if (text.size() > kMaxKeptSettingsBytes) {
        problem = too_large;
        break;
      }
    }
  }
  ::close(fd);
  // True also when problem is set. text may then hold part of the file, so the caller must look at
  // problem first.
  return true;
}

// Keeps a value on one line: the parser splits at LF and strips CR from line ends, so raw ones
// would cut the value short. Doubling the backslash keeps a typed \n distinct from an escaped line
// end.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The inverse of Escaped, and strict: an escape it does not write is refused. A path typed by hand
// as C:\data fails at \d, while C:\temp reads as C:, a tab and emp, so backslashes must be doubled
// in the file.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') return std::nullopt;
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps to the character after the backslash; a backslash that ends the text has none.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// from_chars takes a minus sign but no plus sign or leading space, and reports overflow as an
// error. Requiring end to reach the end of the text refuses trailing characters, so "5x" is not
// read as 5.
std::optional<long long> Whole(std::string_view text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Exact: the shortest text that reads back as the same extended value.
std::string ExactText(Extended value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating NUL, so the length has to come from result.ptr.
  return std::string(text, result.ptr);
}

// Takes one key's value into kept, or the line of a key not known into its
// unknown lines; the reason when the value is not one.
std::optional<std::string> Take(std::string_view key, std::string_view value, KeptSettings& kept) {
  const auto text = Unescaped(value);
  // Checked before the key is looked at, so even a line with an unknown key is skipped, not kept,
  // when its value does not unescape.
  if (!text) return QuotedName(key) + " has a broken \\ escape or a NUL byte";
  if (key == "scan_mode") {
    const auto mode = Whole(*text, 0, 11);
    if (!mode) return "scan_mode must be a whole number from 0 to 11";
    kept.tuning.mode = static_cast<int>(*mode);
  } else if (key == "centre_hz") {
    const std::optional<Extended> centre = ParseFloat(*text, ".", false);
    // Both limits are excluded. Written as a negated range, the test also refuses a NaN, for which
    // each comparison is false.
    if (!centre || !(*centre > 0 && *centre < 4000))
      return "centre_hz must be a frequency above 0 and below 4000";
    kept.tuning.centre = *centre;
  } else if (key == "gain") {
    const auto gain = Whole(*text, -6, 9);
    if (!gain) return "gain must be a whole number from -6 to 9";
    kept.tuning.gain = static_cast<int>(*gain);
  } else if (key == "interval") {
    const auto interval = Whole(*text, 1, 40960);
    if (!interval) return "interval must be a whole number of ticks from 1 to 40960";
    kept.tuning.interval = static_cast<std::uint32_t>(*interval);
  } else if (key == "title") {
    // Measured after unescaping: a line end written as \n in the file counts once, not twice.
    if (text->size() > kMaxTitleChars) return "title is longer than 255 characters";
    kept.title = *text;
  } else if (key == "autosave_folder") {
    kept.autosave_folder = *text;
  } else if (key == "autosave_format") {
    if (*text != "bmp" && *text != "png") return "autosave_format must be bmp or png";
    kept.autosave_png = *text == "png";
  } else if (key == "peak_log") {
    kept.peak_log = *text;
  } else if (key == "capture_device") {
    kept.capture_device = *text;
  } else if (key == "utc" || key == "meteors" || key == "meteor_marks") {
    // meteor_marks also begins with meteor_, so it is matched here before IsMeteorKey is asked.
    // The conditional below yields the chosen field itself and assigns to it.
    if (*text != "yes" && *text != "no") return std::string(key) + " must be yes or no";
    (key == "utc" ? kept.utc : key == "meteors" ? kept.meteors : kept.meteor_marks) = *text == "yes";
  } else if (IsMeteorKey(key)) {
    // Passes both forms: the unescaped text to be set, and the raw value for the line that is
    // written back.
    return TakeMeteorKey(key, *text, value, kept);
  } else if (key == "double_size") {
    if (*text != "yes" && *text != "no") return "double_size must be yes or no";
    kept.double_size = *text == "yes";
  } else if (key == "palette") {
    const std::optional<ColourMap> palette = ColourMapNamed(*text);
    if (!palette) return std::string("palette must be ") + kColourMapNames;
    kept.palette = palette;
  } else if (key == "contrast") {
    if (*text != "on" && *text != "off") return "contrast must be on or off";
    kept.contrast = *text == "on";
  } else if (key == "contrast_black_db" || key == "contrast_range_db") {
    // Both contrast keys share this branch; black selects the limits here and the field to set at
    // the end.
    const bool black = key == "contrast_black_db";
    const int low = black ? kMinContrastBlackDb : kMinContrastRangeDb;
    const int high = black ? kMaxContrastBlackDb : kMaxContrastRangeDb;
    const auto db = Whole(*text, low, high);
    if (!db) {
      return std::string(key) + " must be a whole number of dB from " + std::to_string(low) +
             " to " + std::to_string(high);
    }
    (black ? kept.contrast_black_db : kept.contrast_range_db) = static_cast<int>(*db);
  } else {
    // Stores the raw value, not *text, because KeptSettingsText writes these lines without
    // escaping them.
    kept.unknown_lines.push_back(std::string(key) + '=' + std::string(value));
  }
  return std::nullopt;
}

}  // namespace

std::string KeptSettingsText(const KeptSettings& kept) {
  std::string text =
      "# Kept by Vennoscope between runs of its window; the sample rate and the\n"
      "# device's number are in VENNOS.INI.\n";
  // Escapes each value it writes. A text that is present but empty still gets its line, such as
  // "peak_log=", and so reads back as empty, which turns the log off, rather than as absent.
  const auto line = [&text](const char* key, const std::string& value) {
    text += key;
    text += '=';
    text += Escaped(value);
    text += '\n';
  };
  const Tuning& t = kept.tuning;
  if (t.mode) line("scan_mode", std::to_string(*t.mode));
  if (t.centre) line("centre_hz", ExactText(*t.centre));
  if (t.gain) line("gain", std::to_string(*t.gain));
  if (t.interval) line("interval", std::to_string(*t.interval));
  if (kept.title) line("title", *kept.title);
  if (kept.autosave_folder) line("autosave_folder", *kept.autosave_folder);
  if (kept.autosave_png) line("autosave_format", *kept.autosave_png ? "png" : "bmp");
  if (kept.peak_log) line("peak_log", *kept.peak_log);
  if (kept.capture_device) line("capture_device", *kept.capture_device);
  if (kept.utc) line("utc", *kept.utc ? "yes" : "no");
  if (kept.meteors) line("meteors", *kept.meteors ? "yes" : "no");
  if (kept.meteor_marks) line("meteor_marks", *kept.meteor_marks ? "yes" : "no");
  // These lines still carry their escapes. Sent through the lambda above, \n would become \\n and
  // gain more backslashes with each run.
  for (const std::string& meteor_line : kept.meteor_lines) text += meteor_line + '\n';
  if (kept.double_size) line("double_size", *kept.double_size ? "yes" : "no");
  if (kept.palette) line("palette", ColourMapName(*kept.palette));
  if (kept.contrast) line("contrast", *kept.contrast ? "on" : "off");
  if (kept.contrast_black_db) line("contrast_black_db", std::to_string(*kept.contrast_black_db));
  if (kept.contrast_range_db) line("contrast_range_db", std::to_string(*kept.contrast_range_db));
  // Added as they stand, for the same reason as the meteor lines.
  for (const std::string& unknown : kept.unknown_lines) text += unknown + '\n';
  return text;
}

std::vector<KeptSettingsRemark> ParseKeptSettings(std::string_view text, KeptSettings& kept) {
  // Filled apart from kept and moved over it at the end, so no earlier value survives under a key
  // this text lacks.
  KeptSettings read;
  std::vector<KeptSettingsRemark> remarks;
  // Windows editors put one before the text: harmless, but told, since it
  // would otherwise have made the first key unknown.
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
    remarks.push_back({0, "begins with a byte order mark, which is skipped", false});
  }
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its LF. end is then npos, and end + 1 would wrap to 0, remove nothing
    // and keep the loop running forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines and remarks are passed over, so the number told matches the line
    // in an editor.
    ++number;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // The first = divides the line, so a value may contain more of them: title=a=b gives the key
    // title and the value a=b.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !IsKey(line.substr(0, equals))) {
      remarks.push_back({number, "not a key=value line; the line is skipped", true});
      continue;
    }
    const std::string_view key = line.substr(0, equals);
    // Take gives no reason for an unknown key; the growth of this list across the call is what
    // reveals one.
    const std::size_t unknown = read.unknown_lines.size();
    if (auto reason = Take(key, line.substr(equals + 1), read)) {
      remarks.push_back({number, *reason + "; the line is skipped", true});
    } else if (read.unknown_lines.size() > unknown) {
      remarks.push_back({number,
                         QuotedName(key) + " is not a setting of this version; the line is "
                                           "kept as it is",
                         false});
    }
  }
  kept = std::move(read);
  return remarks;
}

KeptSettingsState ReadKeptSettingsFile(const std::filesystem::path& path, KeptSettings& kept,
                                       std::vector<std::string>& messages) {
  // Cleared first, so that the early returns for an absent or refused file leave no old settings
  // behind.
  kept = {};
  const std::string name = QuotedName(path.string());
  std::string text;
  std::string problem;
  if (!ReadSmallFile(path, text, problem)) return KeptSettingsState::Absent;
  if (!problem.empty()) {
    messages.push_back(name + " " + problem + "; the defaults are used");
    return KeptSettingsState::Refused;
  }
  const std::vector<KeptSettingsRemark> remarks = ParseKeptSettings(text, kept);
  bool skipped = false;
  // Looks at all remarks, not just those told: a line skipped after the tenth must still give
  // PartlyRead, on which WorthKeepingAside depends.
  for (const KeptSettingsRemark& remark : remarks) skipped = skipped || remark.skipped;
  const std::size_t told = std::min(remarks.size(), kMostRemarksTold);
  for (std::size_t i = 0; i < told; ++i) {
    const KeptSettingsRemark& remark = remarks[i];
    if (remark.line == 0)
      messages.push_back(name + " " + remark.text);
    else
      messages.push_back(name + ", line " + std::to_string(remark.line) + ": " + remark.text);
  }
  // A file of garbage must not flood the log with a line for each of its lines.
  if (remarks.size() > told) {
    // With 14 remarks, ten are told one by one and this line accounts for the other 4.
    messages.push_back(name + ": " + std::to_string(remarks.size() - told) +
                       " more lines like those above");
  }
  return skipped ? KeptSettingsState::PartlyRead : KeptSettingsState::Read;
}

std::optional<std::string> WriteKeptSettingsFile(const std::filesystem::path& path,
                                                 const KeptSettings& kept) {
  std::error_code ignored;
  // A bare file name has no parent to create. The error_code overload does not throw for a file
  // system error, and its result is dropped: success or failure is decided by ReplaceFile alone.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  if (const int error = ReplaceFile(path, KeptSettingsText(kept)); error != 0)
    return "Cannot write " + path.string() + ": " + std::generic_category().message(error);
  return std::nullopt;
}
