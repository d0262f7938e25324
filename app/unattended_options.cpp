/*
 * Parses and checks the options of an unattended run, then converts them for auto-save and the
 * pruner. SetUnattendedOption judges each value by itself and stores it only when it is accepted.
 * UnattendedOptionsProblem looks at combinations, so it belongs after the last option has been
 * set. GrabsOf and PrunerOf translate the result: an absent number becomes 0 for grabs, and no
 * pruner is made when neither of its rules was given.
 */
#include "app/unattended_options.h"

#include <charconv>
#include <filesystem>

#include "display/grab_slot.h"
#include "dsp/quoted_name.h"

namespace {

std::optional<long long> WholeNumber(std::string_view text, long long low, long long high) {
  long long value = 0;
  // from_chars takes no leading space or plus sign and stops at the first character that does not
  // fit, so the check of end refuses "10x". Empty text and numbers too large for long long come
  // back as errors.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

std::string Lower(std::string text) {
  // Changes ASCII letters only, whatever the locale, so that ".PNG" passes as ".png".
  for (char& c : text) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

}  // namespace

std::string SetUnattendedOption(UnattendedOptions& o, std::string_view name,
                                std::string_view value) {
  const std::string not_this = ", not " + QuotedText(std::string(value));
  if (name == "--grab-minutes") {
    const std::optional<long long> n = WholeNumber(value, 1, kLongestGrabMinutes);
    if (!n || !ValidGrabMinutes(*n)) {
      return "--grab-minutes must be a whole number of minutes from 1 to 1440 that divides a "
             "day (1440), such as 5, 10, 15, 30, 60 or 90" + not_this;
    }
    o.grab_minutes = int(*n);
  } else if (name == "--latest") {
    const std::string ext = Lower(std::filesystem::path(std::string(value)).extension().string());
    const std::string file = std::filesystem::path(std::string(value)).filename().string();
    // A bare ".png" is refused as well: the filesystem library takes it as a name without an
    // extension. A value ending in a slash has an empty file name.
    if (file.empty() || file == "." || file == ".." || (ext != ".png" && ext != ".bmp"))
      return "--latest must name a .png or .bmp file" + not_this;
    o.latest = value;
  } else if (name == "--stack") {
    const std::optional<long long> n = WholeNumber(value, 2, kMostStackedSlots);
    if (!n) return "--stack must be a whole number of slots from 2 to 288" + not_this;
    o.stack = int(*n);
  } else if (name == "--keep-days") {
    const std::optional<long long> n = WholeNumber(value, 1, 36500);
    if (!n) return "--keep-days must be a whole number of days from 1 to 36500" + not_this;
    o.keep_days = int(*n);
  } else if (name == "--keep-free") {
    const std::optional<long long> n = WholeNumber(value, 1, 1LL << 40);
    if (!n) return "--keep-free must be a whole number of megabytes above 0" + not_this;
    o.keep_free_mb = *n;
  }
  return {};
}

std::string UnattendedOptionsProblem(const UnattendedOptions& o, bool autosave, bool window) {
  if (o.stack && !o.grab_minutes) return "--stack goes with --grab-minutes N";
  // The window may also auto-save into a folder chosen in its menu.
  if (!autosave && (o.keep_days || o.keep_free_mb))
    return std::string(o.keep_days ? "--keep-days" : "--keep-free") + " goes with --autosave DIR";
  if (!autosave && !window) {
    if (o.grab_minutes) return "--grab-minutes goes with --autosave DIR";
    if (!o.latest.empty()) return "--latest goes with --autosave DIR";
  }
  return {};
}

GrabOptions GrabsOf(const UnattendedOptions& o) {
  return {o.grab_minutes.value_or(0), o.latest, o.stack.value_or(0)};
}

std::unique_ptr<OutputPruner> PrunerOf(const UnattendedOptions& o, const std::string& folder,
                                       const std::vector<std::string>& logs) {
  if (!o.keep_days && !o.keep_free_mb) return nullptr;
  OutputPruner::Rules rules;
  rules.keep_days = o.keep_days;
  // Megabytes are decimal: 500 becomes 500000000 bytes. The limit of 2^40 set when parsing keeps
  // the product near 1.1e18, which fits in 64 bits.
  if (o.keep_free_mb) rules.keep_free_bytes = std::uintmax_t(*o.keep_free_mb) * 1'000'000;
  return std::make_unique<OutputPruner>(
      folder, logs, rules, [] { return std::chrono::system_clock::now(); }, FreeBytes);
}
