/*
 * Finds a device's position in a list of names, from the user's text or from a full name, and
 * words the error when there is none. The functions keep no state, so a position holds only for
 * the list it was found in.
 */
#include "audio/device_choice.h"

#include <algorithm>
#include <charconv>

#include "audio/capture_device_names.h"
#include "dsp/quoted_name.h"

namespace {

// Changes ASCII letters only; other bytes, such as those of UTF-8 letters, must match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                 [](char a, char b) { return Lower(a) == Lower(b); });
  return found != text.end();
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::int32_t> ChooseCaptureDevice(const std::vector<std::string>& names,
                                                std::string_view wanted) {
  // An empty text is contained in every name and would choose device 0.
  if (wanted.empty()) return std::nullopt;
  if (AllDigits(wanted)) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
    // With three devices "2" and "02" give 2, while "3" and a number too large for 64 bits give
    // nothing. Digits are not then looked for in the names.
    if (error != std::errc() || number >= names.size()) return std::nullopt;
    return std::int32_t(number);
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    if (ContainsIgnoringCase(names[i], wanted)) return std::int32_t(i);
  return std::nullopt;
}

std::optional<std::int32_t> DeviceNamed(const std::vector<std::string>& names,
                                        std::string_view name) {
  // Case counts here, and of two equal names the first is taken.
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return std::int32_t(found - names.begin());
}

std::string NoSuchDeviceText(const std::vector<std::string>& names, std::string_view wanted) {
  std::string text = "--device " + QuotedText(wanted) + ": no such capture device";
  if (names.empty()) return text + "; there is none: " + kCaptureDeviceReasons;
  text += "; the devices are";
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? " " : ", ") + std::to_string(i) + ": " + QuotedName(names[i]);
  return text;
}
