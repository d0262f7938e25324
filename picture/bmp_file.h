#pragma once

#include <optional>
#include <string>

#include "picture/indexed_bitmap.h"
#include "picture/replace_file.h"

// The picture as an uncompressed Windows bitmap with its palette, at its own
// depth (4 or 8 bits per pixel): the bytes of the file.
std::string BmpFileBytes(const IndexedBitmap& picture);

// Writes those bytes to path with SaveFile: they go to a temporary file
// beside the target, which is renamed into place only when complete, so a
// failed save never leaves half a file where an older picture stood. Returns
// the system's message on failure (and touches no file), nothing on success.
[[nodiscard]] std::optional<std::string> WriteBmpFile(const IndexedBitmap& picture,
                                                      const std::string& path,
                                                      LinkAtName links = LinkAtName::Follow);
