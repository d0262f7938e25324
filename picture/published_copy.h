#pragma once

#include <optional>
#include <string>

// Puts the file at source under the fixed name target (the "latest" picture
// a web page shows), replacing what stood there in one rename, so that a
// reader opening target meets the earlier file or the new one, whole, never
// a part of either. A hard link to source where the file system allows one,
// else a copy written beside target first. A link under target's name is
// replaced, not followed. Returns the message naming target on failure.
[[nodiscard]] std::optional<std::string> PublishCopy(const std::string& source,
                                                     const std::string& target);
