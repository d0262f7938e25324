#pragma once

#include <optional>
#include <string>
#include <string_view>

struct KeptSettings;

// The echo counter's keys of vennoscope.conf that this version knows:
// station_* (the station of the monthly counts file) and meteor_* (the
// detector's settings). Others are a later version's, kept as they are.
bool IsMeteorKey(std::string_view key);

// Takes the value (unescaped) into kept's station or meteor settings and
// keeps the line, key=raw_value, to be written back as it was; the reason
// when the value is not one.
std::optional<std::string> TakeMeteorKey(std::string_view key, std::string_view value,
                                         std::string_view raw_value, KeptSettings& kept);
