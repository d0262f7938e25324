#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Moves a file the program will not read as its own out of the way of the
// one it is about to write: renamed to NAME.bad, NAME.bad-2, ... never
// replacing an earlier one, so that what a person typed by hand or another
// program wrote survives. A folder under the name is left alone. kept_as is
// the name it now has (empty when there was nothing to keep); the message
// on failure.
std::optional<std::string> KeepAside(const std::filesystem::path& path, std::string& kept_as);
