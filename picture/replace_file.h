#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Puts bytes in the file at target: they go to a new file beside it under an
// unpredictable name, created exclusively, which is synced and renamed over
// the target only when complete, so that a failed write never leaves half a
// file where an older one stood and leaves no scratch file behind. A link
// under the target's name is replaced, not followed. The new file's
// permissions follow the umask. Returns 0, or the errno of the step that failed.
int ReplaceFile(const std::filesystem::path& target, std::string_view bytes);

// What a save does with a symbolic link under the name it was given.
enum class LinkAtName {
  // Writes the file the link points to, as desktop programs do where a
  // person picks the name (the Save dialog).
  Follow,
  // Replaces the link itself with the new file; the file it pointed to is
  // left alone (the renderer's outputs, the settings file).
  Replace,
};

// Why no file can be saved under path: a folder, a device or a pipe stands
// there, a file its owner made read-only, another user's file or link in a
// sticky folder (ForeignEntryProblem), or the name is too long for its
// folder. Nothing when one can. The name the message gives is path, quoted
// where it holds control characters.
std::optional<std::string> OutputNameProblem(const std::string& path, LinkAtName links);

// ReplaceFile for a name given to the program, after OutputNameProblem's
// checks. Returns the message naming path on failure.
[[nodiscard]] std::optional<std::string> SaveFile(const std::string& path, std::string_view bytes,
                                                  LinkAtName links);

// "Cannot write NAME: REASON", NAME quoted where it holds control characters.
std::string WriteFailure(const std::string& path, int error);
