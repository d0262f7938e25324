#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The long option a mistyped argument most likely meant: one letter wrong,
// missing, extra or two swapped (two such slips for longer names), letter
// case and the number of leading dashes aside. "--center" finds "--centre".
// Nothing when no name is that close, so that a file name given without its
// option is not taken for a misspelling.
std::optional<std::string> NearestOption(std::string_view argument,
                                         const std::vector<std::string>& long_names);
