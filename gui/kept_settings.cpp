#include "gui/kept_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

#include "dsp/number_text.h"
#include "dsp/quoted_name.h"
#include "picture/replace_file.h"

namespace {

constexpr std::size_t kMaxTitleChars = 255;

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

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') return std::nullopt;
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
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
  return std::string(text, result.ptr);
}

// Takes one key's value into kept; the reason when it is not one.
std::optional<std::string> Take(std::string_view key, std::string_view value, KeptSettings& kept) {
  const auto text = Unescaped(value);
  if (!text) return QuotedName(key) + " has a broken \\ escape or a NUL byte";
  if (key == "scan_mode") {
    const auto mode = Whole(*text, 0, 11);
    if (!mode) return "scan_mode must be a whole number from 0 to 11";
    kept.tuning.mode = static_cast<int>(*mode);
  } else if (key == "centre_hz") {
    const std::optional<Extended> centre = ParseFloat(*text, ".", false);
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
    if (text->size() > kMaxTitleChars) return "title is longer than 255 characters";
    kept.title = *text;
  } else if (key == "autosave_folder") {
    kept.autosave_folder = *text;
  } else if (key == "autosave_format") {
    if (*text != "bmp" && *text != "png") return "autosave_format must be bmp or png";
    kept.autosave_png = *text == "png";
  } else if (key == "peak_log") {
    kept.peak_log = *text;
  } else if (key == "utc") {
    if (*text != "yes" && *text != "no") return "utc must be yes or no";
    kept.utc = *text == "yes";
  }
  return std::nullopt;
}

}  // namespace

std::string KeptSettingsText(const KeptSettings& kept) {
  std::string text =
      "# Kept by Vennoscope between runs of its window; the sample rate and the\n"
      "# device are in VENNOS.INI.\n";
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
  if (kept.utc) line("utc", *kept.utc ? "yes" : "no");
  return text;
}

std::optional<std::string> ParseKeptSettings(std::string_view text, KeptSettings& kept) {
  KeptSettings read;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    const std::string where = "line " + std::to_string(number) + ": ";
    if (equals == std::string_view::npos || equals == 0) return where + "not a key=value line";
    if (auto reason = Take(line.substr(0, equals), line.substr(equals + 1), read))
      return where + *reason;
  }
  kept = std::move(read);
  return std::nullopt;
}

KeptSettingsState ReadKeptSettingsFile(const std::filesystem::path& path, KeptSettings& kept,
                                       std::string& problem) {
  kept = {};
  problem.clear();
  const std::string name = QuotedName(path.string());
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return KeptSettingsState::Absent;
    problem = name + " cannot be read: " + std::generic_category().message(errno);
    return KeptSettingsState::Refused;
  }
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = name + " is not a regular file";
  } else if (info.st_size > static_cast<off_t>(kMaxKeptSettingsBytes)) {
    problem = name + " is larger than " + std::to_string(kMaxKeptSettingsBytes) +
              " bytes: not a settings file of ours";
  } else {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        problem = name + " cannot be read: " + std::generic_category().message(errno);
        break;
      }
      if (got == 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      // It may have grown since the size was looked at.
      if (text.size() > kMaxKeptSettingsBytes) {
        problem = name + " is larger than " + std::to_string(kMaxKeptSettingsBytes) +
                  " bytes: not a settings file of ours";
        break;
      }
    }
  }
  ::close(fd);
  if (problem.empty()) {
    if (auto reason = ParseKeptSettings(text, kept)) problem = name + ", " + *reason;
  }
  return problem.empty() ? KeptSettingsState::Read : KeptSettingsState::Refused;
}

std::optional<std::string> WriteKeptSettingsFile(const std::filesystem::path& path,
                                                 const KeptSettings& kept) {
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  if (const int error = ReplaceFile(path, KeptSettingsText(kept)); error != 0)
    return "Cannot write " + QuotedName(path.string()) + ": " +
           std::generic_category().message(error);
  return std::nullopt;
}
