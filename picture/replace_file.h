#pragma once

#include <filesystem>
#include <string_view>

// Puts bytes in the file at target: they go to a new file beside it under an
// unpredictable name, which is synced and renamed over the target only when
// complete, so that a failed write never leaves half a file where an older
// one stood and leaves no scratch file behind. The new file's permissions
// follow the umask. Returns 0, or the errno of the step that failed.
int ReplaceFile(const std::filesystem::path& target, std::string_view bytes);
