#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// --device NAME|INDEX: a text of digits alone is a number as --list-devices
// prints it; anything else chooses the first device whose name contains it,
// letters compared without case (cards are named "USB Audio CODEC: ...
// (hw:1,0)", and a station's unit file should not need the whole of that).
// Nothing when no device answers.
std::optional<std::int32_t> ChooseCaptureDevice(const std::vector<std::string>& names,
                                                std::string_view wanted);

// The device of exactly that name (the one Setup kept), wherever the list
// has it now; nothing when it is not there.
std::optional<std::int32_t> DeviceNamed(const std::vector<std::string>& names,
                                        std::string_view name);

// The one line that says no device answers, and lists those there are.
std::string NoSuchDeviceText(const std::vector<std::string>& names, std::string_view wanted);
